/*
 * An event filter on one hooked window answers a successful end-of-piece notification with a
 * rewind and then a new notifying play, naming that same window as the callback, so each pass
 * arranges the notification for the next.
 */
#include "SubClassModule.h"

#include "BgmPlayer.h"

namespace pelmora {

SubClassModule::SubClassModule(MediaInterface& media, QObject* parent) : QObject(parent), media_(media) {}

void SubClassModule::HookWindow(QObject* hwnd)
{
    if (HookedWnd_)
        HookedWnd_->removeEventFilter(this);
    HookedWnd_ = hwnd;
    if (hwnd)
        hwnd->installEventFilter(this);
}

void SubClassModule::UnhookWindow(QObject* hwnd)
{
    if (hwnd)
        hwnd->removeEventFilter(this);
    if (HookedWnd_ == hwnd)
        HookedWnd_ = nullptr;
}

bool SubClassModule::WindowProc(QObject* hwnd, QEvent* event)
{
    if (event->type() == MediaNotifyEvent::EventType()) {
        const auto* notify = static_cast<const MediaNotifyEvent*>(event);
        if (notify->deviceId() == DeviceId && notify->flag() == MediaNotifyEvent::Successful) {
            // The rewind has to come first: on a stream that has not wrapped it mutes the engine,
            // and the Play after it unmutes it.
            media_.Send(MediaCommand::SeekToStart(BgmPlayer::Alias), nullptr);
            media_.Send(MediaCommand::Play(BgmPlayer::Alias, true), hwnd);
        }
    }
    return false;
}

bool SubClassModule::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == HookedWnd_)
        return WindowProc(watched, event);
    return QObject::eventFilter(watched, event);
}

} // namespace pelmora
