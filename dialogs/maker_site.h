#pragma once
// The maker's web site, shared by the About box and the Help menu.

// As shown to the user (About box, control 1025).
inline constexpr char kMakerWebSite[] = "http://www.orvane.example.com";
// As opened in the browser.
inline constexpr char kMakerWebSiteUrl[] = "http://www.orvane.example.com/";
// For the Help menu's "&Go to <domain> site" item.
inline constexpr char kMakerWebDomain[] = "orvane.example.com";
