// The falling "N Chain!!" caption that announces a chain's end.

#include "TarvikFrm.h"

#include "TwipsLabel.h"
#include "WindowLayout.h"
#include "WindowTexts.h"

#include <algorithm>

namespace pelmora {

using namespace layout;

void TarvikFrm::AnnounceChain(int length, int colour)
{
    pendingCaption_ = length; // said with the press that ended the chain
    MessageTimer.start();
    MessageLabel->SetTopTwips(MessageTop);
    MessageLabel->ShowText(QString::number(length) + wtexts::ChainSuffix);
    MessageLabel->SetTextColour(ChainColors.at(static_cast<std::size_t>(std::clamp(colour, 0, 10))));
    MessageLabel->show();
}

void TarvikFrm::MessageTimer_Timer()
{
    const double top = MessageLabel->TopTwips();
    if (top == MessageTop)
        FallStep = FallIncrement;
    else
        FallStep += FallIncrement;
    MessageLabel->SetTopTwips(top + FallStep);
    if (MessageLabel->TopTwips() >= MessageBottom) {
        MessageLabel->hide();
        MessageTimer.stop();
    }
}

} // namespace pelmora
