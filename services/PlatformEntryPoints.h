#pragma once
// Functions the platform side calls, on its own threads. The first two parameters are the
// platform's environment and calling class, passed through untouched; string arguments are
// read through the platform transport. Every report is moved to the main thread before it
// touches game state.
extern "C" {
void Java_com_google_example_games_basegameutils_PlayServises_playConnected(void* env, void* cls);
void Java_com_google_example_games_basegameutils_PlayServises_playConnectFailed(void* env, void* cls);
void Java_com_google_example_games_basegameutils_PlayServises_playConnectionSuspended(void* env, void* cls);
void Java_com_google_example_games_basegameutils_PlayServises_activityConnectionFailed(void* env, void* cls);
void Java_com_google_example_games_basegameutils_PlayServises_activityConnectionSuspended(void* env, void* cls);
void Java_com_google_example_games_basegameutils_PlayServises_savedGameFetchGameSucceeded(void* env, void* cls,
                                                                                        void* text);
// The ads plug-in's result (code, message).
void Java_org_orvane_plugin_AdsAdmob_nativeOnAdsResult(void* env, void* cls, int code, void* message);
}
