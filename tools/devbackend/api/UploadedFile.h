#pragma once

#include "http/HttpRequest.h"
#include "http/MultipartForm.h"

#include <QString>

// The "file" field of a multipart upload, as the station sends a subject's picture and a camera unit
// its clip.
class UploadedFile {
public:
    // The request's form; a body that is no multipart form refuses with 400, naming what was expected
    // ("The picture").
    static MultipartForm formOf(const HttpRequest& request, const QString& what);
    // The form's non-empty "file" field; absent or empty refuses with 400, over the limit with 413
    // and code 42.
    static const MultipartForm::Part& of(const MultipartForm& form, qint64 maxBytes);
};
