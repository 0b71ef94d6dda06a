#pragma once

#include <com/Guid.h>

#include <cstdint>

// The navigator control's fixed identities: the program creates the control by its class id and
// automation clients bind to its type library, so none of these may change.
inline constexpr GUID LIBID_SITEWALKERLib = make_guid("{8E64C022-80C6-11D0-9263-00C0D15700EA}");
inline constexpr GUID DIID__DSitewalker = make_guid("{8E64C023-80C6-11D0-9263-00C0D15700EA}");
inline constexpr GUID DIID__DSitewalkerEvents = make_guid("{8E64C024-80C6-11D0-9263-00C0D15700EA}");
inline constexpr CLSID CLSID_Sitewalker = make_guid("{8E64C025-80C6-11D0-9263-00C0D15700EA}");
inline constexpr CLSID CLSID_SitewalkerPropPage =
    make_guid("{8E64C026-80C6-11D0-9263-00C0D15700EA}");
inline constexpr GUID CATID_SafeForScripting = make_guid("{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
inline constexpr GUID CATID_SafeForInitializing =
    make_guid("{7DD95802-9882-11CF-9FA9-00AA006C42C4}");

inline constexpr const char* SitewalkerCtrlProgID = "SITEWALKER.SitewalkerCtrl.1";
inline constexpr const char* SitewalkerPropPageProgID = "SITEWALKER.SitewalkerPropPage.1";
inline constexpr const char* SitewalkerCtrlTypeName = "Sitewalker Control";
inline constexpr const char* SitewalkerPropPageTypeName = "Sitewalker Property Page";
inline constexpr const char* SitewalkerTypeLibHelp = "Sitewalker OLE Control module";

// Recompose on resize, can't link inside, inside out, activate when visible, set client site
// first.
inline constexpr std::uint32_t SitewalkerMiscStatus = 0x20191;
inline constexpr std::uint16_t SitewalkerTypeLibMajor = 1;
inline constexpr std::uint16_t SitewalkerTypeLibMinor = 0;
inline constexpr std::uint32_t SitewalkerTypeLibLocale = 0x409;
