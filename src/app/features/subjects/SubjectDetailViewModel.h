#pragma once

#include "backend/model/subject/AvatarType.h"
#include "core/BaseViewModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class SaveSubjectUseCase;

// Drives the subject dialog: a new child or one being edited, its name, which of the five pictures
// it has (four stock ones and a photo) and a newly picked photo. A picked photo goes up upright,
// at most 1024 pixels on its longer side, as JPEG.
class SubjectDetailViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY subjectChanged)
    Q_PROPERTY(QString name READ name NOTIFY subjectChanged)
    // The page of the avatar carousel: the AvatarType's position (0 to 3 stock, 4 the photo).
    Q_PROPERTY(int avatarIndex READ avatarIndex WRITE setAvatarIndex NOTIFY subjectChanged)
    // What the photo page shows: the picked file, the stored photo, or nothing (the placeholder).
    Q_PROPERTY(QString photoSource READ photoSource NOTIFY subjectChanged)
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder CONSTANT)
    Q_PROPERTY(QStringList pictureFilters READ pictureFilters CONSTANT)
public:
    static constexpr int photoMaxSide = 1024;
    static constexpr int photoJpegQuality = 90;

    explicit SubjectDetailViewModel(QObject* parent = nullptr);
    explicit SubjectDetailViewModel(std::shared_ptr<SaveSubjectUseCase> save, QObject* parent = nullptr);

    bool isNew() const { return !m_subjectId.has_value(); }
    QString name() const { return m_name; }
    int avatarIndex() const { return int(m_avatarType); }
    void setAvatarIndex(int index);
    QString photoSource() const;
    AvatarType avatarType() const { return m_avatarType; }
    static QUrl picturesFolder();
    static QStringList pictureFilters();
    const std::optional<QString>& subjectId() const { return m_subjectId; }

    // The subject to edit, as the subjects page lists it ({id, name, avatarType, customAvatarUrl});
    // an empty map for a new one.
    Q_INVOKABLE void start(const QVariantMap& subject);
    Q_INVOKABLE void setName(const QString& name);
    // A file the user picked (a file URL or a path): shown on the photo page, which becomes current.
    Q_INVOKABLE void pickPhoto(const QString& source);
    // Checks the name (trimmed, not blank) and that the photo page has a photo, then saves; a
    // failure is shown and the dialog keeps its values. `saved` on success.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void subjectChanged();
    void saved();

private:
    QCoro::Task<void> store();

    std::shared_ptr<SaveSubjectUseCase> m_save;
    // Set when editing, and once a first attempt made the subject: a retry then changes it.
    std::optional<QString> m_subjectId;
    QString m_name;
    AvatarType m_avatarType = AvatarType::default1;
    std::optional<QString> m_storedPhotoUrl;
    std::optional<QString> m_pickedPath;
    // The prepared photo of m_pickedPath, kept for a retry.
    std::optional<QByteArray> m_preparedPhoto;
};
