#pragma once

#include <QtGlobal>

// A TCP port on 127.0.0.1 that nothing listens on right now, for components that cannot pick their own.
// Prefer letting a component bind port 0 and report its port: between this call and the component's
// bind another process may take the port.
class FreePort {
public:
    // 0 when no port could be bound.
    static quint16 pick();
};
