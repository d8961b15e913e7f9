#pragma once

class QQuickView;

// Puts the top-level user interface into the host's window: title from the variant, the QML root
// `MyApp`, and the state object that starts the application's services.
class MyAppRunner {
public:
    static void run(QQuickView& window);
};
