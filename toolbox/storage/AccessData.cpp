/*
 * Holds the service address and login in masked form, built from clear values or from the
 * settings. Masking and unmasking are the same operation, so the strings must be switched exactly
 * once on the way in, which FromPlain does, and once on each read by the getters.
 */
#include "toolbox/storage/AccessData.h"

#include "engine/core/Settings.h"
#include "toolbox/storage/Bond.h"

namespace ostrane::toolbox::network {

AccessData AccessData::FromPlain(const std::string& address, const std::string& user, const std::string& password,
                                 bool basicAuthentication) {
    AccessData data;
    data.m_patemi = address;
    data.m_temeri = user;
    data.m_astedi = password;
    data.m_ufilica = basicAuthentication;
    data.Switch();
    return data;
}

AccessData AccessData::FromSettings() {
    const std::string user = engine::Settings::Get("database", "user");
    const std::string basic = engine::Settings::Get("database", "basic_auth", user.empty() ? "false" : "true");
    // Only these exact spellings turn basic authentication on; "True", for example, counts as off.
    return FromPlain(engine::Settings::Get("database", "url"), user, engine::Settings::Get("database", "password"),
                     basic == "true" || basic == "1" || basic == "yes");
}

std::string AccessData::patemi() const { return Bond::Switch(m_patemi); }
std::string AccessData::temeri() const { return Bond::Switch(m_temeri); }
std::string AccessData::astedi() const { return Bond::Switch(m_astedi); }

void AccessData::Switch() {
    m_patemi = Bond::Switch(m_patemi);
    m_temeri = Bond::Switch(m_temeri);
    m_astedi = Bond::Switch(m_astedi);
}

} // namespace ostrane::toolbox::network
