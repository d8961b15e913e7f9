#pragma once

#include <QObject>

// What the monitoring settings take as "a watched subject"; the station's only kind is
// MasterSubject.
class BaseSubject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
