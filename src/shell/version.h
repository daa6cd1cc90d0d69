#pragma once

// Version texts of this edition.
namespace app {

inline constexpr char kAppTitle[] = "Vemlor Tesra v0.4.8.10 正式版";
inline constexpr char kTitleSuffix[] = " - Vemlor Tesra v0.4.8.10 正式版";
inline constexpr char kAppTitleSuffix[] = " - Vemlor v0.4.8.10 正式版";
inline constexpr char kEnglishTitle[] = "Vemlor tesra v0.4.8.10 release";

}  // namespace app
