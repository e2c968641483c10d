#pragma once

#include <QString>

namespace pelmora {

class DealSession;

// The deal in play in the player's words, from what its session knows: the
// label beside the menus (the deal, and after the end the score against the
// par), the line the share item copies, and what is said of the deal and of
// the par at the end. Empty where the session does not know enough yet.
QString DealLabelText(const DealSession& deal);
QString ShareLineOf(const DealSession& deal);
QString SpokenDealOf(const DealSession& deal);
// What S says of the deal: its number or day and colours, and after the end
// the par's words. Empty before the first deal.
QString SpokenDealStatusOf(const DealSession& deal);
// A deal number as people read such numbers out: in groups of four digits
// from the right, with a pause between ("12、3456、7890").
QString SpokenNumber(unsigned long long number);
QString SpokenParOf(const DealSession& deal);

} // namespace pelmora
