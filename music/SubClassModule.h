#pragma once

#include "MediaInterface.h"

#include <QObject>
#include <QPointer>

namespace pelmora {

// Watches the main window's events for as long as it is hooked. When the
// music device reports that its piece played to its end, the piece is
// rewound and played again, so the music loops for as long as nothing stops
// it. Every event passes on to the window unchanged.
class SubClassModule : public QObject {
    Q_OBJECT

public:
    static constexpr int DeviceId = 1; // the one device the game opens

    explicit SubClassModule(MediaInterface& media, QObject* parent = nullptr);

    void HookWindow(QObject* hwnd);
    void UnhookWindow(QObject* hwnd);
    QObject* HookedWnd() const { return HookedWnd_; }

    // Sees each event of the hooked window; returns false so that the
    // window handles it as it would have anyway.
    bool WindowProc(QObject* hwnd, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MediaInterface& media_;
    QPointer<QObject> HookedWnd_;
};

} // namespace pelmora
