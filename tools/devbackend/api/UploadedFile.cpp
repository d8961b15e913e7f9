/*
 * Pulls the uploaded file from a multipart request in two steps: formOf parses the form or
 * refuses, then of picks the non-empty "file" part and checks it against the byte limit.
 */
#include "api/UploadedFile.h"

#include "core/ApiError.h"

MultipartForm UploadedFile::formOf(const HttpRequest& request, const QString& what)
{
    auto form = MultipartForm::parse(request.header("content-type"), request.body);
    if (!form)
        throw ApiError::badRequest(what + QStringLiteral(" must be sent as multipart/form-data."));
    return *form;
}

const MultipartForm::Part& UploadedFile::of(const MultipartForm& form, qint64 maxBytes)
{
    const MultipartForm::Part* file = form.part(QStringLiteral("file"));
    if (!file || file->data.isEmpty())
        throw ApiError::badRequest(QStringLiteral("The form needs a non-empty field \"file\"."));
    // A file of exactly maxBytes is still accepted; one byte more refuses with 413.
    if (file->data.size() > maxBytes)
        throw ApiError(413, ErrorCode::fileExceedsLimit);
    return *file;
}
