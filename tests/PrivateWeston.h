#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace pelmora::testing {

// A private Weston, headless: a real Wayland compositor with no screen, on
// a socket of its own in a runtime folder of its own, and, when asked, an
// Xwayland server beside it.
class PrivateWeston {
public:
    bool Start(bool xwayland = false);
    ~PrivateWeston();

    QString runtimeDir() const { return runtime_.path(); }
    QString socket() const { return QStringLiteral("pelmora-test"); }
    // The X display Xwayland serves, when started with one.
    QString xDisplay() const { return xDisplay_; }

private:
    bool Launch(bool xwayland);

    QTemporaryDir runtime_;
    QProcess weston_;
    QString xDisplay_;
};

} // namespace pelmora::testing
