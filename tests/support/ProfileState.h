#pragma once
// Puts the profile object's class-level state back to its program-start
// values, for tests that create several profile objects in one process.
#include "profile/ProfileManager.h"
#include "profile/ResearchBacklog.h"

inline void ResetProfileClassState() {
    ProfileManager::idSetting.clear();
    ProfileManager::databaseUrl.clear();
    ProfileManager::userID.clear();
    ProfileManager::timeStamp.clear();
    ProfileManager::gender = -1;
    ProfileManager::age = -1;
    ProfileManager::flight = -1;
    ProfileManager::levelSolved = 0;
    ProfileManager::timer = 0.0f;
    ProfileManager::downIndex = 0;
    ProfileManager::upIndex = 0;
    ProfileManager::sessionTime = 0.0f;
    ProfileManager::univoqueIndex = 0;
    ProfileManager::sessionId.clear();
    ProfileManager::forceSaveProfile = false;
    ProfileManager::instance = nullptr;
    ProfileManager::isInternet = false;
    ProfileManager::enableSend = true;
    ProfileManager::platform = "MOBILE_AND";
    ProfileManager::termsAccepted = false;
    ProfileManager::uploadFailures = 0;
    ResearchBacklog::Clear();
}
