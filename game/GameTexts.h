#pragma once

// The rules' own messages, UTF-8.
namespace pelmora::texts {

inline constexpr const char* AbandonGameQuestion =
    "現在プレー中のゲームが放棄されますがよろしいですか？";
inline constexpr const char* ChangeModeQuestion =
    "この設定を変更すると現在プレー中のゲームが放棄されますがよろしいですか？";
inline constexpr const char* HiScoreCongratulation = "ハイスコア！おめでとうございます";

} // namespace pelmora::texts
