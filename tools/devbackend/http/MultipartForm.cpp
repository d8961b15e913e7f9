/*
 * Splits a multipart/form-data body by walking from one boundary delimiter to the next. Each
 * part's headers run to the first blank line, and its data runs to the CRLF before the next
 * delimiter. Only the name and filename of Content-Disposition and the Content-Type are kept. Any
 * break in the framing makes the whole parse return nothing.
 */
#include "http/MultipartForm.h"

namespace {

// The value of one parameter of a header such as `form-data; name="file"; filename="a.png"`.
QByteArray headerParameter(const QByteArray& header, QByteArrayView parameter)
{
    for (QByteArray item : header.split(';')) {
        item = item.trimmed();
        const qsizetype equals = item.indexOf('=');
        // Parameter names match case-insensitively and the first match wins; items without '=',
        // such as "form-data", are skipped.
        if (equals < 0 || item.left(equals).trimmed().compare(parameter, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray value = item.mid(equals + 1).trimmed();
        // Only one pair of surrounding quotes is removed; nothing inside is unescaped.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::optional<MultipartForm> MultipartForm::parse(const QByteArray& contentType, const QByteArray& body)
{
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    const QByteArray boundary = headerParameter(contentType, "boundary");
    // Boundaries over 200 bytes are refused along with missing ones.
    if (mediaType != "multipart/form-data" || boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;

    const QByteArray delimiter = "--" + boundary;
    // Anything before the first delimiter, the preamble, is skipped.
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    MultipartForm form;
    while (true) {
        position += delimiter.size();
        // After a delimiter, "--" ends the form and CRLF starts another part; anything else is
        // malformed. With boundary "b", "--b\r\nH\r\n\r\nD\r\n--b--" yields one part with data
        // "D".
        if (body.mid(position, 2) == "--")
            return form;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", position);
        if (headEnd < 0)
            return std::nullopt;
        // The data ends at CRLF plus delimiter, so that CRLF belongs to the delimiter and not to
        // the data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;

        Part part;
        // Lines split on LF are trimmed, so CR endings fall away; lines with no name before a
        // colon are ignored.
        for (const QByteArray& line : body.mid(position, headEnd - position).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(headerParameter(value, "name"));
                part.fileName = QString::fromUtf8(headerParameter(value, "filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        form.m_parts.append(part);
        // Skipping only the CRLF leaves position on the delimiter, which the top of the loop steps
        // over.
        position = next + 2;
    }
}

const MultipartForm::Part* MultipartForm::part(const QString& name) const
{
    for (const Part& part : m_parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}
