// The program's settings as settings.ini keeps them in its "Settings" section, with their
// defaults for a missing file, section or key.
#pragma once

#include "common/IniFile.h"
#include "common/MyFunc.h"

#include <cstdint>

namespace growsim {

struct TSettings {
    TColor InActiveColor = 8421504; // grey 128, 128, 128
    TColor DefActiveColor = 32768;  // green 0, 128, 0
    std::int32_t DefThresholdEnergy = 20;
    std::int32_t MaxItemsCount = 100;
    std::int32_t EnergyPerCycle = 20;
    std::int32_t TimerFreq = 50;
    bool ShowDirection = false;
    bool UseWire = false;

    static constexpr const char* kSection = "Settings";

    // Each key in this order; a missing or malformed one keeps its default.
    void ReadFrom(const TIniFile& ini) {
        const char* s = kSection;
        InActiveColor = TColor(ini.ReadInteger(s, "InActiveColor", std::int32_t(InActiveColor)));
        DefActiveColor = TColor(ini.ReadInteger(s, "DefActiveColor", std::int32_t(DefActiveColor)));
        DefThresholdEnergy = ini.ReadInteger(s, "DefThresholdEnergy", DefThresholdEnergy);
        MaxItemsCount = ini.ReadInteger(s, "MaxItemsCount", MaxItemsCount);
        EnergyPerCycle = ini.ReadInteger(s, "EnergyPerCycle", EnergyPerCycle);
        TimerFreq = ini.ReadInteger(s, "TimerFreq", TimerFreq);
        ShowDirection = ini.ReadBool(s, "ShowDirection", ShowDirection);
        UseWire = ini.ReadBool(s, "UseWire", UseWire);
    }

    // The integers first, then the two booleans.
    void WriteTo(TIniFile& ini) const {
        const char* s = kSection;
        ini.WriteInteger(s, "InActiveColor", std::int32_t(InActiveColor));
        ini.WriteInteger(s, "DefActiveColor", std::int32_t(DefActiveColor));
        ini.WriteInteger(s, "DefThresholdEnergy", DefThresholdEnergy);
        ini.WriteInteger(s, "MaxItemsCount", MaxItemsCount);
        ini.WriteInteger(s, "EnergyPerCycle", EnergyPerCycle);
        ini.WriteInteger(s, "TimerFreq", TimerFreq);
        ini.WriteBool(s, "ShowDirection", ShowDirection);
        ini.WriteBool(s, "UseWire", UseWire);
    }
};

} // namespace growsim
