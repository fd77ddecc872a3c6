// The program's settings as settings.ini keeps them in its "Settings" section, with their
// defaults for a missing file, section or key.
#pragma once

#include "common/IniFile.h"
#include "common/MyFunc.h"

#include <cstdint>

namespace growsim {

// The defaults that the loader, a state file and the renderer take as well as the settings.
inline constexpr TColor kDefaultInActiveColor = MakeRGB(128, 128, 128); // grey, 8421504
inline constexpr TColor kDefaultActiveColor = MakeRGB(0, 128, 0);       // green, 32768
inline constexpr std::int32_t kDefaultThresholdEnergy = 20;
inline constexpr std::int32_t kDefaultEnergyPerCycle = 20;
inline constexpr std::int32_t kDefaultMaxItemsCount = 100;

struct TSettings {
    TColor InActiveColor = kDefaultInActiveColor;
    TColor DefActiveColor = kDefaultActiveColor;
    std::int32_t DefThresholdEnergy = kDefaultThresholdEnergy;
    std::int32_t MaxItemsCount = kDefaultMaxItemsCount;
    std::int32_t EnergyPerCycle = kDefaultEnergyPerCycle;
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
