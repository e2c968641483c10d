#pragma once

// A real main window on the offscreen platform, with a recording music
// player and a fixed deal, plus helpers to read its pixels and elements.

#include "Artwork.h"
#include "FixedClock.h"
#include "MessageBox.h"
#include "PictureSurface.h"
#include "RecordingPorts.h"
#include "ScriptedRandom.h"
#include "TarvikFrm.h"
#include "AreaLabel.h"

#include <QAction>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <memory>

namespace pelmora::testing {

struct WindowRig {
    CallLog log;
    RecordingMusic music{log};
    Keepers keepers; // outlives the window
    FixedClock* clock = nullptr; // the window's: today, until a test sets another day
    std::unique_ptr<TarvikFrm> window;

    explicit WindowRig(std::unique_ptr<RandomSource> random = std::make_unique<SeededRandom>(1))
    {
        MessageBox::ClearAnswers();
        MessageBox::ClearShown();
        MessageBox::SetUnattended(true);
        auto ownClock = std::make_unique<FixedClock>();
        ownClock->today = DayOf(QDate::currentDate());
        clock = ownClock.get();
        keepers.clock = std::move(ownClock);
        window = std::make_unique<TarvikFrm>(music, keepers, nullptr, std::move(random));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was not exposed");
    }
    ~WindowRig()
    {
        if (window)
            window->close();
        MessageBox::ClearAnswers();
    }
    // Boxes that came up with no answer queued for them.
    static int Unanswered()
    {
        int n = 0;
        for (const auto& box : MessageBox::ShownBoxes())
            n += box.unanswered;
        return n;
    }

    template <typename T> T* Find(const char* name) const
    {
        auto* found = window->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no element %s", name);
        return found;
    }
    PictureSurface* GamePic() const { return Find<PictureSurface>("GamePic"); }
    PictureSurface* ChainPic() const { return Find<PictureSurface>("ChainPic"); }
    AreaLabel* Label(const char* name) const { return Find<AreaLabel>(name); }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    QTimer* MessageTimer() const { return Find<QTimer>("MessageTimer"); }

    // What the screen shows of a surface's drawing area, grabbed from the
    // widget after pending paints, in device pixels.
    static QImage Grab(PictureSurface* surface)
    {
        QCoreApplication::processEvents();
        return surface->client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Presses the middle of a cell with the given mouse button, as a player would.
    void Click(int column, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(GamePic()->client(), button, {}, QPoint((column - 1) * 30 + 15, (row - 1) * 30 + 15));
    }
};

// True when the image shows tile k, whole, with its top-left at (x, y), in
// logical pixels of an image of the given device pixel ratio.
inline bool ShowsTile(const QImage& image, int x, int y, int k, qreal dpr = 1.0)
{
    static QImage sheet;
    if (sheet.isNull() || sheet.devicePixelRatio() != dpr)
        sheet = artwork::RenderBlockSheet(dpr).convertToFormat(QImage::Format_RGB32);
    const int n = artwork::TileDeviceSize(dpr);
    const int sx = artwork::TileDeviceLeft(k, dpr);
    const int dx = artwork::DevicePosition(x, dpr), dy = artwork::DevicePosition(y, dpr);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (image.pixel(dx + i, dy + j) != sheet.pixel(sx + i, j))
                return false;
    return true;
}

} // namespace pelmora::testing
