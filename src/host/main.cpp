#include "MainWindow.h"

#include "app/MainDev.h"
#include "app/MainProd.h"
#include "core/ServiceRegistry.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Wimsy Lite"));
    QGuiApplication::setOrganizationName(QStringLiteral("wimsy-lite"));
    QGuiApplication::setApplicationVersion(QStringLiteral(WIMSY_VERSION));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    int result = 0;
    {
        MainWindow window;
        // WIMSY_VARIANT=DEV starts the development variant (console logging, local backend).
        if (qEnvironmentVariable("WIMSY_VARIANT") == QLatin1String("DEV"))
            MainDev::main(window);
        else
            MainProd::main(window);
        window.show();
        result = QGuiApplication::exec();
    }
    // Services go while the application object still exists; the log writer drains its queue.
    ServiceRegistry::instance().reset();
    return result;
}
