#pragma once

#include "SettingsWindow/LumoSettingsDraftHolder.h"

// The plainest keeper of a settings draft, as a section or a guide page sees it: it counts the edits it is
// asked to keep and stores nothing.
class CountingDraft : public LumoSettingsDraftHolder {
public:
    explicit CountingDraft(LumoSettingsDraft draft = {})
        : LumoSettingsDraftHolder(std::move(draft))
    {
    }

    int edits = 0;

protected:
    void draftEdited() override { ++edits; }
};
