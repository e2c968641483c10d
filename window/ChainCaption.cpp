/*
 * Drives the caption's fall: Announce puts it back at the top and restarts the timer, even in
 * mid-fall, and each Fall moves it until it reaches the bottom. The timer is not connected here,
 * so its owner must route the ticks to Fall.
 */
#include "ChainCaption.h"

#include "ChainColours.h"
#include "AreaLabel.h"
#include "WindowLayout.h"
#include "WindowTexts.h"

#include <algorithm>
#include <utility>

namespace pelmora {

using namespace layout;

ChainCaption::ChainCaption(AreaLabel* label, std::function<void(double topTwips)> moveTo, QObject* parent)
    : QObject(parent), label_(label), moveTo_(std::move(moveTo)), top_(MessageTop), timer_(this)
{
    for (std::size_t i = 0; i < colours_.size(); ++i)
        colours_[i] = FromBgr(ChainColourTable[i]);
    timer_.setObjectName(QStringLiteral("MessageTimer"));
    timer_.setInterval(MessageTimerMs);
}

void ChainCaption::Announce(int length, int colour)
{
    timer_.start();
    top_ = MessageTop;
    moveTo_(top_);
    label_->ShowText(QString::number(length) + wtexts::ChainSuffix);
    label_->SetTextColour(colours_.at(static_cast<std::size_t>(std::clamp(colour, 0, 10))));
    label_->show();
}

void ChainCaption::Fall()
{
    // Being at the top marks a new fall. Steps grow by one increment each, so three ticks move it
    // 1 + 2 + 3 = 6 increments.
    if (top_ == MessageTop)
        fallStep_ = FallIncrement;
    else
        fallStep_ += FallIncrement;
    top_ += fallStep_;
    moveTo_(top_);
    if (top_ >= MessageBottom) {
        label_->hide();
        timer_.stop();
    }
}

} // namespace pelmora
