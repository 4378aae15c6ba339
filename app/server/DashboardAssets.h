#pragma once
// ---------------------------------------------------------------------------
// DashboardAssets: the researchers' dashboard's page, login form and script
// (plain SVG drawn in the browser from data.json; no outside code, no
// inline script, so the page runs under a strict Content-Security-Policy).
// ---------------------------------------------------------------------------

class DashboardAssets {
public:
    static const char* Page();
    static const char* Login(); // "%MESSAGE%" stands for a short note (or nothing)
    static const char* Script();
};
