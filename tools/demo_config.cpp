// Writes the starting configuration of the demo site into a program folder, through the
// program's own configuration code, so the file is exactly what the program would write.
// An existing configuration is left alone: running the demo again never loses settings.
//
//   velmora_demo_config PROGRAM_FOLDER
#include <cstdio>
#include <filesystem>

#include "db/config_db.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/convert.h"

using namespace velmora;

namespace {
struct DemoSensor {
    const char* name;
    int32_t valueTag;
};
// Input tags 1..6 are fed by the host's data collector (harvex.profile of the demo site).
constexpr DemoSensor kSensors[] = {{"O2 Control Room", 1}, {"CO Boiler House", 2}, {"H2S Digester", 3},
                                   {"NH3 Chiller", 4},     {"CH4 Gas Holder", 5},  {"NO2 Loading Bay", 6}};
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_demo_config PROGRAM_FOLDER\n");
        return 2;
    }
    SetProgramFolder(argv[1]);
    SetProgramPaths();
    if (std::filesystem::exists(ConfigDbPath)) {
        std::printf("Keeping the existing configuration %s\n", ConfigDbPath.c_str());
        return 0;
    }
    CheckTableGeneralInformation();
    CheckTableShiftSetup();
    OnStart2_GetGenSetup();
    OnStart3_GetSensorSetup();

    GeneralSetup.ClientName = "Demo Site";
    GeneralSetup.ScanRate = 5;
    GeneralSetup.Units = "ppm";
    // Three shifts that cover the day; the stop minute belongs to its shift.
    const char* times[][2] = {{"06:00", "13:59"}, {"14:00", "21:59"}, {"22:00", "05:59"}};
    for (long s = 1; s <= 3; ++s) {
        Shifts[s].Start = ConvertTextToTime(times[s - 1][0]);
        Shifts[s].Stop = ConvertTextToTime(times[s - 1][1]);
    }
    SaveGenSetup();

    MaxSensorNumber = static_cast<int16_t>(std::size(kSensors));
    RedimSensors();
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        SensorRec& r = Sensors[n];
        r.Name = kSensors[n - 1].name;
        r.Enabled = 1;
        r.ValueTag = kSensors[n - 1].valueTag;
        r.DemoTag = static_cast<int32_t>(2000 + n); // the demo walk shows on output tags 2001..
        for (long s = 1; s <= 3; ++s) {
            // Averages on input tags 101.., STELs on 201.., ten per shift.
            r.AvTag[s] = static_cast<int32_t>(100 + (s - 1) * 10 + n);
            r.StelTag[s] = static_cast<int32_t>(200 + (s - 1) * 10 + n);
        }
    }
    SaveSensorSetup();
    std::printf("Wrote the demo configuration %s\n", ConfigDbPath.c_str());
    return 0;
}
