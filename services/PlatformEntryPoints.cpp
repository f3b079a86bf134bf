/*
 * Receives the platform's native callbacks and forwards them: connection and saved-game reports go
 * to PlayServises, ads results to the plug-in manager as kind 1, its only ads plug-in. By the JNI
 * naming scheme each function name spells the Java package, class and method, so it can only be
 * renamed together with the Java side.
 */
#include "services/PlatformEntryPoints.h"

#include "services/JniUtils.h"
#include "services/OrvanePluginManager.h"
#include "services/PlayServises.h"

extern "C" {

void Java_com_google_example_games_basegameutils_PlayServises_playConnected(void*, void*) {
  PlayServises::playConnected();
}

void Java_com_google_example_games_basegameutils_PlayServises_playConnectFailed(void*, void*) {
  PlayServises::playConnectFailed();
}

// These three reports are accepted and change nothing; in particular a suspension leaves the
// connected flag as it was.
void Java_com_google_example_games_basegameutils_PlayServises_playConnectionSuspended(void*, void*) {}
void Java_com_google_example_games_basegameutils_PlayServises_activityConnectionFailed(void*, void*) {}
void Java_com_google_example_games_basegameutils_PlayServises_activityConnectionSuspended(void*, void*) {}

void Java_com_google_example_games_basegameutils_PlayServises_savedGameFetchGameSucceeded(void* env, void*,
                                                                                        void* text) {
  PlayServises::savedGameFetchGameSucceeded(ulm::JniUtils::toStdString(env, text));
}

void Java_org_orvane_plugin_AdsAdmob_nativeOnAdsResult(void* env, void*, int code, void* message) {
  orvane::OrvanePluginManager::getInstance().onAdsResult(1, code, ulm::JniUtils::toStdString(env, message));
}

}  // extern "C"
