#pragma once

class ApiKeyFields;
class LumoSettingsDraftHolder;
class SettingsViewState;

// What the settings window hands each of its pages: the draft they edit (kept by the window's own rule),
// the API-key fields and the view state the pages share. All three outlive every page.
struct SettingsPageContext {
    LumoSettingsDraftHolder& draft;
    ApiKeyFields& keys;
    SettingsViewState& view;
};
