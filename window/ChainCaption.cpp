#include "ChainCaption.h"

#include "ChainColours.h"
#include "TwipsLabel.h"
#include "WindowLayout.h"
#include "WindowTexts.h"

#include <algorithm>

namespace pelmora {

using namespace layout;

ChainCaption::ChainCaption(TwipsLabel* label, QObject* parent) : QObject(parent), label_(label), timer_(this)
{
    for (std::size_t i = 0; i < colours_.size(); ++i)
        colours_[i] = FromBgr(ChainColourTable[i]);
    timer_.setObjectName(QStringLiteral("MessageTimer"));
    timer_.setInterval(MessageTimerMs);
}

void ChainCaption::Announce(int length, int colour)
{
    timer_.start();
    label_->SetTopTwips(MessageTop);
    label_->ShowText(QString::number(length) + wtexts::ChainSuffix);
    label_->SetTextColour(colours_.at(static_cast<std::size_t>(std::clamp(colour, 0, 10))));
    label_->show();
}

void ChainCaption::Fall()
{
    const double top = label_->TopTwips();
    if (top == MessageTop)
        fallStep_ = FallIncrement;
    else
        fallStep_ += FallIncrement;
    label_->SetTopTwips(top + fallStep_);
    if (label_->TopTwips() >= MessageBottom) {
        label_->hide();
        timer_.stop();
    }
}

} // namespace pelmora
