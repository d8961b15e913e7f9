#include "MainWindow.h"

MainWindow::MainWindow()
{
    setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    // The screens are laid out against a 1024 × 750 reference.
    resize(1024, 750);
}
