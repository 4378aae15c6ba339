#pragma once
// ---------------------------------------------------------------------------
// ResearchDashboard: a small web page for the research team under
// /dashboard/, behind the server's token: a login form that sets a session
// cookie (HttpOnly, SameSite=Strict; its value is an HMAC of the token,
// never the token), or HTTP Basic with the token as the password. The page
// plots DashboardData (data.json) in the browser and links the CSV exports
// (lines.csv, profiles.csv, as `export --csv` writes them).
//
//   ResearchDashboard dashboard(store, token);
//   dashboard.Register(server);   // before server.Start
// ---------------------------------------------------------------------------
#include <string>

#include "app/server/HttpRoute.h"

class ResearchServer;
class ResearchStore;

class ResearchDashboard {
public:
    static constexpr const char* root = "/dashboard";
    static constexpr const char* cookieName = "altuvo_dashboard";

    ResearchDashboard(ResearchStore& store, std::string token);

    HttpReply Handle(const HttpRequest& request) const;

    // Adds the GET and POST routes under root.
    void Register(ResearchServer& server) const;

    // The session cookie's value for this token.
    std::string SessionValue() const;

private:
    bool Authorised(const HttpRequest& request) const;

    ResearchStore& store;
    std::string token;
};
