/*
 * Edits one subject's name and avatar and saves them through SaveSubjectUseCase. start fills the
 * fields from a QML map, and setAvatarIndex, setName and pickPhoto change them, each emitting
 * subjectChanged. save checks the name and photo, then store prepares a picked picture as JPEG and
 * hands everything to the use case. A picked file wins over the stored photo.
 */
#include "features/subjects/SubjectDetailViewModel.h"

#include "backend/images/UploadPicture.h"
#include "backend/model/subject/SaveSubjectInput.h"
#include "backend/usecase/SaveSubjectUseCase.h"
#include "core/ServiceRegistry.h"
#include "core/exceptions/SubjectHasNoNameException.h"
#include "core/exceptions/SubjectHasNoPhotoException.h"
#include "logging/helper/Logger.h"
#include "ui/images/AvatarImageProvider.h"

#include <QFileInfo>
#include <QUrl>

SubjectDetailViewModel::SubjectDetailViewModel(QObject* parent)
    : SubjectDetailViewModel(ServiceRegistry::instance().getShared<SaveSubjectUseCase>(), parent)
{ }

SubjectDetailViewModel::SubjectDetailViewModel(std::shared_ptr<SaveSubjectUseCase> save, QObject* parent)
    : BaseViewModel(parent)
    , m_save(std::move(save))
{ }

QUrl SubjectDetailViewModel::picturesFolder()
{
    return UploadPicture::picturesFolder();
}

QStringList SubjectDetailViewModel::pictureFilters()
{
    return UploadPicture::pictureFilters();
}

void SubjectDetailViewModel::start(const QVariantMap& subject)
{
    const QString id = subject.value(QStringLiteral("id")).toString();
    // A map without an id leaves the view model unchanged and emits nothing.
    if (id.isEmpty())
        return;
    m_subjectId = id;
    m_name = subject.value(QStringLiteral("name")).toString();
    m_avatarType = avatarTypeFromRaw(subject.value(QStringLiteral("avatarType")).toString());
    const QString url = subject.value(QStringLiteral("customAvatarUrl")).toString();
    // A stored photo URL is kept only for a custom avatar. For other types it is dropped, so
    // photoSource gives nothing for them.
    if (!url.isEmpty() && m_avatarType == AvatarType::customizable)
        m_storedPhotoUrl = url;
    Q_EMIT subjectChanged();
}

void SubjectDetailViewModel::setAvatarIndex(int index)
{
    // Accepts 0 through int(AvatarType::customizable). Choosing customizable here picks no photo,
    // so save refuses it unless one is picked or stored.
    if (index < 0 || index > int(AvatarType::customizable) || index == avatarIndex())
        return;
    m_avatarType = AvatarType(index);
    Q_EMIT subjectChanged();
}

QString SubjectDetailViewModel::photoSource() const
{
    // Both through the avatar provider, which hands pictures out round; the stored photo is fetched
    // with the account's authorization.
    if (m_pickedPath)
        return AvatarImageProvider::fileSource(*m_pickedPath);
    // The stored photo also needs the subject id, which names it to the provider.
    if (m_storedPhotoUrl && m_subjectId)
        return QStringLiteral("image://avatar/") + *m_subjectId;
    return {};
}

void SubjectDetailViewModel::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT subjectChanged();
}

void SubjectDetailViewModel::pickPhoto(const QString& source)
{
    const QString path = UploadPicture::localPath(source);
    // A source that gives no local path is ignored and changes nothing.
    if (path.isEmpty())
        return;
    m_pickedPath = path;
    // The previous pick's prepared bytes are dropped so that store prepares the new file.
    m_preparedPhoto.reset();
    m_avatarType = AvatarType::customizable;
    Q_EMIT subjectChanged();
}

void SubjectDetailViewModel::save()
{
    if (isDisposed() || loading())
        return;
    // A name of only whitespace counts as empty. Both checks publish an error without starting the
    // save.
    if (m_name.trimmed().isEmpty()) {
        publishError(std::make_shared<SubjectHasNoNameException>());
        return;
    }
    if (m_avatarType == AvatarType::customizable && !m_pickedPath && !m_storedPhotoUrl) {
        publishError(std::make_shared<SubjectHasNoPhotoException>());
        return;
    }
    run([this]() -> QCoro::Task<void> { co_await store(); });
}

QCoro::Task<void> SubjectDetailViewModel::store()
{
    SaveSubjectInput input;
    input.subjectId = m_subjectId;
    input.name = m_name.trimmed();
    input.avatarType = m_avatarType;
    input.avatarUrl = m_storedPhotoUrl;
    // A picture picked while another avatar type is chosen is not uploaded.
    if (m_pickedPath && m_avatarType == AvatarType::customizable) {
        // Preparation runs once per pick. If the save fails afterwards, a retry reuses the kept
        // bytes.
        if (!m_preparedPhoto) {
            const Result<QByteArray> prepared
                = co_await UploadPicture::prepareInBackground(*m_pickedPath, photoMaxSide, photoJpegQuality);
            if (!prepared.isSuccess()) {
                helper::Logger::error(
                    LogType::flow, QStringLiteral("Unable to save subject: ") + prepared.exceptionText());
                publishError(prepared.exception());
                co_return;
            }
            m_preparedPhoto = *prepared.value();
        }
        // The bytes are JPEG whatever the picked file was: the name says so, and so does the
        // upload's type, which is taken from it.
        input.imagePath = QFileInfo(*m_pickedPath).completeBaseName() + QStringLiteral(".jpg");
        input.imageBytes = m_preparedPhoto;
    }
    // After a create the use case reports the new id, and any later save from this view model
    // passes it as subjectId.
    input.onCreated = [this](const QString& subjectId) { m_subjectId = subjectId; };
    const Result<void> result = co_await m_save->execute(std::move(input));
    if (!result.isSuccess()) {
        helper::Logger::error(LogType::flow, QStringLiteral("Unable to save subject: ") + result.exceptionText());
        publishError(result.exception());
        co_return;
    }
    // saved is emitted only for a view model that is still alive.
    if (!isDisposed())
        Q_EMIT saved();
}
