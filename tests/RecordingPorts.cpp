/*
 * Turns calls on the fake view and game life into lines of text in the CallLog each was given, so
 * fakes sharing one log keep their calls in a common order. Args formats the numbers, and
 * WithoutTiles filters a copy of the list. Prompt texts go to a separate list, and AskYesNo
 * replies from answers queued beforehand.
 */
#include "RecordingPorts.h"

namespace pelmora::testing {

std::vector<std::string> CallLog::WithoutTiles() const
{
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (const auto& call : calls)
        if (call.rfind("DrawTile(", 0) != 0)
            out.push_back(call);
    return out;
}

// Commas without spaces: {3, 4, 2} gives "(3,4,2)".
static std::string Args(std::initializer_list<int> values)
{
    std::string out = "(";
    bool first = true;
    for (int v : values) {
        if (!first)
            out += ",";
        out += std::to_string(v);
        first = false;
    }
    return out + ")";
}

void RecordingView::DrawTile(int c, int r, int k) { log_.Add("DrawTile" + Args({c, r, k})); }
void RecordingView::BlankCell(int c, int r) { log_.Add("BlankCell" + Args({c, r})); }
void RecordingView::ShowChainColour(int k) { log_.Add("ShowChainColour" + Args({k})); }
void RecordingView::ShowScore(int s) { log_.Add("ShowScore" + Args({s})); }
void RecordingView::ShowHiScore(int h) { log_.Add("ShowHiScore" + Args({h})); }
void RecordingView::ShowChainLength(int n) { log_.Add("ShowChainLength" + Args({n})); }
void RecordingView::AnnounceChain(int n, int k) { log_.Add("AnnounceChain" + Args({n, k})); }
void RecordingView::ShowModeChecks(int n) { log_.Add("ShowModeChecks" + Args({n})); }
void RecordingView::ShowMusicCheck(bool on) { log_.Add(on ? "ShowMusicCheck(1)" : "ShowMusicCheck(0)"); }

// The deal number is left out of the line, so expected logs do not depend on it.
void RecordingLife::GameDealt(int n, DealNumber) { log_.Add("Dealt" + Args({n})); }
void RecordingLife::GameFinished(const GameSummary& g)
{
    log_.Add("Finished" + Args({g.colorCount, g.score, g.longestChain, g.cleared}));
}
void RecordingLife::GameAbandoned(const GameSummary& g)
{
    log_.Add("Abandoned" + Args({g.colorCount, g.score, g.longestChain, g.cleared}));
}

bool RecordingView::AskYesNo(const std::string& prompt)
{
    prompts.push_back(prompt);
    // With answers holding just true, the first call logs "AskYesNo->yes" and the second
    // "AskYesNo->no".
    bool yes = false;
    if (!answers.empty()) {
        yes = answers.front();
        answers.pop_front();
    }
    log_.Add(std::string("AskYesNo->") + (yes ? "yes" : "no"));
    return yes;
}

void RecordingView::ShowInfo(const std::string& prompt)
{
    prompts.push_back(prompt);
    log_.Add("ShowInfo");
}

} // namespace pelmora::testing
