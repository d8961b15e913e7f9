#pragma once

#include <QQuickView>

// The one main window: it hosts the user-interface runtime that App fills, and refuses to shrink
// below 600 × 500.
class MainWindow : public QQuickView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 600;
    static constexpr int kMinimumHeight = 500;

    MainWindow();
};
