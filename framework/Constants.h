#pragma once
// Process-wide constants of the screens.

// Fade and scale time of windows that have no event list of their own for it.
inline constexpr float kFadeDuration = 0.2f;

// Music by macro name; "ini/sounds.xml" gives the files.
inline constexpr const char* kMusicMainMenu = "##music_mainmenu##";
inline constexpr const char* kMusicMap = "##music_map##";
inline constexpr const char* kMusicGamePeace = "##music_gamepeace##";
inline constexpr const char* kMusicGameBattle = "##music_gamebattle##";
inline constexpr const char* kMusicVictory = "##music_victory##";
inline constexpr const char* kMusicDefeat = "##music_defeat##";
