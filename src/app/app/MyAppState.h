#pragma once

#include <QObject>

// The state behind the top-level user interface: started once when the window's content is built.
class MyAppState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void initState();
};
