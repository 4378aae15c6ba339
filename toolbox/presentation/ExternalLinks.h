#pragma once
// ExternalLinks: opens the outside pages the scene names, and a support mail.
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/Platform.h"

namespace ostrane::toolbox {

class ExternalLinks : public engine::Component {
public:
    std::string privacyPolicy, tersAndConditions, supportEmail, instagram, facebook, twitter;

    void OpenURL(const std::string& url) { engine::Platform::OpenURL(url); }
    void OpenInstagram() { OpenURL(instagram); }
    void OpenFacebook() { OpenURL(facebook); }
    void OpenTwitter() { OpenURL(twitter); }
    void OpenPolicy() { OpenURL(privacyPolicy); }
    void OpenTerms() { OpenURL(tersAndConditions); }
    // "mailto:" + address + "?subject=" + product + " v" + version + " support".
    std::string SupportAddress() const { return "mailto:" + supportEmail + "?subject=Altuvo v" + engine::Platform::VersionString() + " support"; }
    void OpenSupport() { OpenURL(SupportAddress()); }
};

} // namespace ostrane::toolbox
