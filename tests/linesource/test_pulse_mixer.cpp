// Reading the sound server's recording inputs from `pactl list sources`.
#include <gtest/gtest.h>

#include "TPulseMixer.h"

namespace {

// The listing has two sources: a monitor without a continuation line, then an input whose volume
// wraps onto a "balance" line and whose Active Port is followed by a Formats block.
const char* kListing =
    "Source #0\n"
    "\tState: SUSPENDED\n"
    "\tName: alsa_output.pci-0000_00_1f.3.analog-stereo.monitor\n"
    "\tDescription: Monitor of Built-in Audio\n"
    "\tVolume: front-left: 65536 / 100% / 0.00 dB,   front-right: 65536 / 100% / 0.00 dB\n"
    "\tPorts:\n"
    "\t\tanalog-output: Analog Output (type: Unknown, priority: 9900, available)\n"
    "\tActive Port: analog-output\n"
    "\n"
    "Source #1\n"
    "\tState: RUNNING\n"
    "\tName: alsa_input.pci-0000_00_1f.3.analog-stereo\n"
    "\tDescription: Built-in Audio Analog Stereo\n"
    "\tVolume: front-left: 42000 /  64% / -11.60 dB,   front-right: 42000 /  64% / -11.60 dB\n"
    "\t        balance 0.00\n"
    "\tPorts:\n"
    "\t\tanalog-input-front-mic: Front Microphone (type: Mic, priority: 8500, not available)\n"
    "\t\tanalog-input-rear-mic: Rear Microphone (type: Mic, priority: 8200, available)\n"
    "\t\tanalog-input-linein: Line In (type: Line, priority: 8100, available)\n"
    "\tActive Port: analog-input-linein\n"
    "\tFormats:\n"
    "\t\tpcm\n";

}  // namespace

TEST(PulseMixer, ReadsTheNamedSourceOnly) {
    TPulseMixer::SourceState s;
    // The parse picks out only the block whose Name matches and fills the state from it.
    ASSERT_TRUE(TPulseMixer::ParseSource(kListing, "alsa_input.pci-0000_00_1f.3.analog-stereo", s));
    EXPECT_EQ(s.ActivePort, "analog-input-linein");
    EXPECT_EQ(s.Ports, QStringList({"analog-input-front-mic", "analog-input-rear-mic",
                                    "analog-input-linein"}));
    // The volume is the first raw figure on the Volume line, not its percentage or dB value.
    EXPECT_EQ(s.Volume, "42000");
    // The formats after the active port are no ports.
    ASSERT_TRUE(TPulseMixer::ParseSource(kListing,
                                         "alsa_output.pci-0000_00_1f.3.analog-stereo.monitor", s));
    EXPECT_EQ(s.Ports, QStringList({"analog-output"}));
    EXPECT_EQ(s.Volume, "65536");
    // The name must match in full; a prefix of a listed name finds nothing.
    EXPECT_FALSE(TPulseMixer::ParseSource(kListing, "alsa_input", s));
    EXPECT_FALSE(TPulseMixer::ParseSource("", "x", s));
}

TEST(PulseMixer, TheLastMicrophonePortIsChosen) {
    TPulseMixer::SourceState s;
    ASSERT_TRUE(TPulseMixer::ParseSource(kListing, "alsa_input.pci-0000_00_1f.3.analog-stereo", s));
    // Both front and rear ports are of type Mic; the later one in the list wins, even though the
    // front port is marked not available.
    EXPECT_EQ(TPulseMixer::MicrophonePort(s), "analog-input-rear-mic");
    s.Ports = {"analog-input-linein"};
    // With no Mic-type port left, the result is empty.
    EXPECT_EQ(TPulseMixer::MicrophonePort(s), "");
}
