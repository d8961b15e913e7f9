// The floor of StartupBench: a bare Qt Quick window with one text, started as its own process like
// the station. Qt's scene-graph timing category announces each drawn frame on stderr.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 1024; height: 720; visible: true; color: \"white\"\n"
                    "  Text { anchors.centerIn: parent; text: \"Wimsy Lite\"; font.pixelSize: 32 } }\n");
    return engine.rootObjects().isEmpty() ? 1 : application.exec();
}
