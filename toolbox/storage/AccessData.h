#pragma once
// ---------------------------------------------------------------------------
// AccessData: where the database web service is and how to log in. The
// address, user name and password are held masked with Bond::Switch and
// unmasked each time a property is read, so they sit in memory (and in any
// dump of this object) only in masked form. Nothing here logs them.
//
//   auto access = AccessData::FromSettings();    // [database] url, user, password, basic_auth
//   WebRequest::Post(access.patemi(), body, {}, {access.temeri(), access.astedi()});
//
// Settings (environment overrides ALTUVO_DATABASE_<KEY> apply): url, user,
// password in the clear in the settings file (the deployment's secret
// store), basic_auth "true"/"false" (default true when a user is set).
// ---------------------------------------------------------------------------
#include <string>

namespace ostrane::toolbox::network {

class AccessData {
public:
    AccessData() = default;
    // From clear values (masked here).
    static AccessData FromPlain(const std::string& address, const std::string& user, const std::string& password,
                                bool basicAuthentication);
    static AccessData FromSettings();

    std::string patemi() const;   // the service address
    std::string temeri() const;   // the user name
    std::string astedi() const;   // the password
    bool ufilica() const { return m_ufilica; }

private:
    // Masks or unmasks all three strings in place.
    void Switch();

    std::string m_patemi;
    std::string m_temeri;
    std::string m_astedi;
    bool m_ufilica = false;
};

} // namespace ostrane::toolbox::network
