#include "TLineDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// spandsp's headers need each other in this order.
// clang-format off
#include <inttypes.h>
#include <spandsp/telephony.h>
#include <spandsp/logging.h>
#include <spandsp/complex.h>
#include <spandsp/tone_detect.h>
#include <spandsp/tone_generate.h>
#include <spandsp/super_tone_rx.h>
#include <spandsp/dtmf.h>
#include <spandsp/private/tone_detect.h>
// clang-format on

#include "LineSignalTexts.h"
#include "TCallerIdParser.h"
#include "TFskCallerIdReceiver.h"

namespace {

constexpr int kLevelBlock = 80;  // 10 ms: the level is measured per block
constexpr double kLevelBlockSeconds = 0.01;
constexpr int kToneBlock = 200;  // 25 ms: 40 Hz bins, so 440 and 480 Hz fall on separate ones
constexpr double kToneBlockSeconds = 0.025;
constexpr double kFullScaleSinePower = 32767.0 * 32767.0 / 2;
constexpr double kSilenceDb = -120;

// Call start: sound for this long (in level blocks, the first and last counted whole, so a burst
// shorter than 200 ms never spans it), with gaps up to kGapSeconds inside.
constexpr double kStartSeconds = 0.21;
constexpr double kGapSeconds = 0.03;
// Sounds this close before the run that starts a call are its beginning.
constexpr double kLeadInSeconds = 0.5;
// After a call ended otherwise than by quiet, the line must be quiet this long before a new call
// can start (a busy tone goes on until the handset is put down; its gaps are 0.5 s).
constexpr double kRearmQuietSeconds = 1.0;
// The noise floor: the lowest level over the last few seconds. Sound must stand this far above
// it, so that a noisy line's hiss is not taken for talk.
constexpr double kFloorMarginDb = 10;
constexpr int kFloorSubBlocks = 50;  // 0.5 s per part
constexpr int kFloorParts = 10;      // 5 s in all
// Caller ID belongs to a call that starts this soon after it.
constexpr double kCallerIdSeconds = 10;
// Digits count in the call's first 20 s.
constexpr double kDigitsSeconds = 20;
// Talk: sound that is neither a call-progress tone nor DTMF, this long in one stretch.
constexpr double kTalkSeconds = 0.15;
// DTMF tones are heard down to this level (dBm0, per tone).
constexpr int kDtmfThresholdDbm0 = -50;
// DTMF caller ID: digits further apart than this belong to separate messages.
constexpr double kDtmfCallerIdGap = 1.5;
constexpr size_t kDtmfCallerIdMax = 32;
// FSK results of the two receivers for the same transmission arrive within this time.
constexpr double kFskMergeSeconds = 0.1;
// A call-progress tone lasting this long ends a call.
constexpr double kToneEndSeconds = 2.0;
// A tone block is a pair when the two frequencies hold this share of its power, neither more than
// 10 dB below the other.
constexpr double kPairShare = 0.6;
constexpr double kPairTwist = 0.1;

enum ToneFreq { k350, k440, k480, k620, kToneFreqs };
constexpr std::array<float, kToneFreqs> kToneHz = {350, 440, 480, 620};
enum class Tone { None, Dial, RingBack, BusyPair };

double Db(double power) {
    return power > 0 ? std::max(kSilenceDb, 10 * std::log10(power / kFullScaleSinePower))
                     : kSilenceDb;
}

}  // namespace

struct TLineDetector::Impl {
    TLineDetectorSettings settings;
    std::vector<TLineEvent>* out = nullptr;

    int64_t samples = 0;
    double Now() const { return static_cast<double>(samples) / kRate; }

    // Level.
    int levelFill = 0;
    double levelSum = 0;
    double lastSound = 0;
    std::array<double, kFloorParts> floorParts{};
    int floorPartsFilled = 0, floorPartNext = 0, floorBlocks = 0;
    double floorCurrent = 1e9;

    // Tones.
    goertzel_descriptor_t toneDesc[kToneFreqs];
    goertzel_state_t toneState[kToneFreqs];
    int toneFill = 0;
    double toneSum = 0;
    Tone tone = Tone::None;
    double dialStart = -1, dialLast = -1;
    double burstStart = -1, burstLast = -1, prevBurstEnd = -1, sequenceStart = -1;
    int busyBursts = 0, reorderBursts = 0;

    // Caller ID.
    TFskCallerIdReceiver bell{TFskCallerIdReceiver::Modulation::Bell202};
    TFskCallerIdReceiver v23{TFskCallerIdReceiver::Modulation::V23};
    std::optional<TCallerId> fskResult;
    double fskResultTime = 0;
    std::optional<TCallerId> pendingId;
    double pendingIdTime = 0;
    std::string dtmfCallerId;
    double lastDtmf = 0;

    // DTMF.
    dtmf_rx_state_t* dtmf = nullptr;
    bool dtmfRunning = true;

    // Idle line.
    bool armed = true;
    double runStart = -1, runLast = -1;
    // The first sound of the talk: short sounds (a short first word) count when the run that
    // starts the call follows them closely.
    double talkStart = -1;
    double quietStart = -1;

    // Call.
    bool inCall = false;
    double callStart = 0, callLastSound = 0;
    std::string digits;
    double talkRun = 0;
    double engaged = -1;  // when the first digit was dialled or the first words said

    explicit Impl(const TLineDetectorSettings& s) : settings(s) {
        for (int i = 0; i < kToneFreqs; ++i) {
            make_goertzel_descriptor(&toneDesc[i], kToneHz[i], kToneBlock);
            goertzel_init(&toneState[i], &toneDesc[i]);
        }
        dtmf = dtmf_rx_init(nullptr, &Impl::OnDigits, this);
        // Dial tone filtered out (digits dialled over it), levels down to the quietest lines.
        dtmf_rx_parms(dtmf, 1, -1, -1, kDtmfThresholdDbm0);
    }
    ~Impl() { dtmf_rx_free(dtmf); }

    void Emit(TLineEvent e) { out->push_back(std::move(e)); }

    double Floor() const {
        double f = floorCurrent;
        for (int i = 0; i < floorPartsFilled; ++i) f = std::min(f, floorParts[i]);
        return f;
    }
    double Threshold() const { return std::max(settings.ThresholdDbfs, Floor() + kFloorMarginDb); }

    void Feed(const int16_t* s, int n) {
        for (int i = 0; i < n; ++i) levelSum += static_cast<double>(s[i]) * s[i];
        levelFill += n;
        // Tone blocks run on their own 25 ms grid.
        for (int done = 0; done < n;) {
            const int part = std::min(n - done, kToneBlock - toneFill);
            for (auto& g : toneState) goertzel_update(&g, s + done, part);
            for (int i = 0; i < part; ++i)
                toneSum += static_cast<double>(s[done + i]) * s[done + i];
            toneFill += part;
            done += part;
            samples += part;
            if (toneFill == kToneBlock) EndToneBlock();
        }
        if (dtmfRunning) dtmf_rx(dtmf, s, n);
        if (!inCall) {
            bell.Process(s, static_cast<size_t>(n));
            v23.Process(s, static_cast<size_t>(n));
            CollectFsk();
        }
        if (levelFill == kLevelBlock) EndLevelBlock();
    }

    // --- Caller ID -------------------------------------------------------------------------

    void CollectFsk() {
        for (TFskCallerIdReceiver* r : {&bell, &v23}) {
            std::optional<TCallerId> id = r->TakeResult();
            if (!id) continue;
            if (!fskResult) fskResultTime = Now();
            // Both receivers may hear the same transmission: a message read whole wins.
            if (!fskResult ||
                (fskResult->Result != TCallerId::Status::Ok && id->Result == TCallerId::Status::Ok))
                fskResult = std::move(id);
        }
        if (fskResult && Now() - fskResultTime >= kFskMergeSeconds) {
            CallerIdHeard(*fskResult, fskResultTime);
            fskResult.reset();
        }
    }

    void CallerIdHeard(const TCallerId& id, double time) {
        TLineEvent e;
        e.Time = time;
        if (id.Result == TCallerId::Status::Ok) {
            e.Type = TLineEvent::Kind::CallerId;
            e.Number = id.Number;
            e.Name = id.Name;
            pendingId = id;
            pendingIdTime = time;
        } else {
            e.Type = TLineEvent::Kind::BadCallerId;
            e.Detail = id.Problem;
            pendingId.reset();  // a newer transmission, of which nothing can be used
        }
        Emit(std::move(e));
    }

    static void OnDigits(void* self, const char* digits, int len) {
        auto* d = static_cast<Impl*>(self);
        for (int i = 0; i < len; ++i) d->OnDigit(digits[i]);
    }

    void OnDigit(char digit) {
        const double now = Now();
        if (inCall) {
            if (now - callStart > kDigitsSeconds) return;
            digits += digit;
            if (engaged < 0) engaged = now;
            TLineEvent e;
            e.Type = TLineEvent::Kind::Digits;
            e.Time = now;
            e.Digits = digits;
            Emit(std::move(e));
            return;
        }
        // Between the rings: a caller ID begins with A, B or D and ends with C.
        if (dtmfCallerId.empty() && digit != 'A' && digit != 'B' && digit != 'D') return;
        dtmfCallerId += digit;
        lastDtmf = now;
        if (digit == 'C' || dtmfCallerId.size() >= kDtmfCallerIdMax) {
            CallerIdHeard(TCallerIdParser::ParseDtmf(dtmfCallerId), now);
            dtmfCallerId.clear();
        }
    }

    void ExpireDtmfCallerId() {
        if (dtmfCallerId.empty() || Now() - lastDtmf <= kDtmfCallerIdGap) return;
        // A start digit alone may be a key pressed on an extension; more is a message cut off.
        if (dtmfCallerId.size() > 1)
            CallerIdHeard(TCallerIdParser::ParseDtmf(dtmfCallerId), lastDtmf);
        dtmfCallerId.clear();
    }

    // --- Level -----------------------------------------------------------------------------

    void UpdateFloor(double level) {
        floorCurrent = std::min(floorCurrent, level);
        if (++floorBlocks < kFloorSubBlocks) return;
        floorParts[floorPartNext] = floorCurrent;
        floorPartNext = (floorPartNext + 1) % kFloorParts;
        floorPartsFilled = std::min(floorPartsFilled + 1, kFloorParts);
        floorBlocks = 0;
        floorCurrent = 1e9;
    }

    void EndLevelBlock() {
        const double level = Db(levelSum / kLevelBlock);
        levelSum = 0;
        levelFill = 0;
        const double end = Now(), start = end - kLevelBlockSeconds;
        // A steady tone (a dial tone held long) is no line noise.
        if (tone == Tone::None) UpdateFloor(level);
        const bool sound = level > Threshold();
        if (sound) lastSound = end;

        if (sound)
            quietStart = -1;
        else if (quietStart < 0)
            quietStart = start;
        if (!armed && quietStart >= 0 && end - quietStart >= kRearmQuietSeconds) armed = true;

        if (inCall)
            InCallBlock(sound, end);
        else
            IdleBlock(sound, start, end);
    }

    void IdleBlock(bool sound, double start, double end) {
        ExpireDtmfCallerId();
        // A call is known a little after its first sound: keep the caller ID a while longer than
        // the calls it may belong to (StartCall compares the start).
        if (pendingId && end - pendingIdTime > 2 * kCallerIdSeconds) pendingId.reset();
        if (bell.Active() || v23.Active()) {
            runStart = -1;  // a caller-ID transmission is no talk
            talkStart = -1;
            return;
        }
        if (sound) {
            if (runStart < 0) {
                if (!armed || talkStart < 0 || start - runLast > kLeadInSeconds) talkStart = start;
                runStart = start;
            }
            runLast = end;
            if (armed && runLast - runStart >= kStartSeconds - 1e-9) StartCall(talkStart);
        } else if (runStart >= 0 && end - runLast > kGapSeconds + 1e-9) {
            runStart = -1;
        }
    }

    void StartCall(double start) {
        inCall = true;
        callStart = start;
        callLastSound = Now();
        digits.clear();
        talkRun = 0;
        engaged = -1;
        runStart = talkStart = -1;
        dialStart = -1;
        sequenceStart = -1;
        burstStart = -1;
        dtmfCallerId.clear();
        fskResult.reset();
        TLineEvent e;
        e.Type = TLineEvent::Kind::CallStarted;
        e.Time = start;
        if (pendingId && start - pendingIdTime <= kCallerIdSeconds) {
            e.HasCallerId = true;
            e.Number = pendingId->Number;
            e.Name = pendingId->Name;
        }
        pendingId.reset();
        Emit(std::move(e));
    }

    void InCallBlock(bool sound, double end) {
        if (sound) {
            callLastSound = end;
            const bool dtmfTone = dtmfRunning && dtmf_rx_status(dtmf) != 0;
            talkRun = (tone == Tone::None && !dtmfTone) ? talkRun + kLevelBlockSeconds : 0;
            if (talkRun >= kTalkSeconds - 1e-9 && engaged < 0) engaged = end - talkRun;
        } else {
            talkRun = 0;
        }
        if (dtmfRunning && end - callStart > kDigitsSeconds + 1) dtmfRunning = false;
        if (end - callLastSound >= settings.HangUpSeconds) {
            EndOfCall(callLastSound, LineSignalTexts::kEndQuiet);
            armed = true;  // the line is quiet already
        }
    }

    // Back to listening for a new call, which needs the line quiet first.
    void GoIdle() {
        inCall = false;
        armed = false;
        quietStart = -1;
        runStart = talkStart = -1;
        dtmfRunning = true;
        dtmf_rx_init(dtmf, &Impl::OnDigits, this);
        dtmf_rx_parms(dtmf, 1, -1, -1, kDtmfThresholdDbm0);
        bell.Reset();
        v23.Reset();
    }

    void EndOfCall(double time, const char* how) {
        GoIdle();
        TLineEvent e;
        e.Type = TLineEvent::Kind::CallEnded;
        e.Time = time;
        e.Detail = how;
        Emit(std::move(e));
    }

    // --- Call-progress tones ---------------------------------------------------------------

    Tone ClassifyToneBlock() {
        std::array<double, kToneFreqs> p{};
        // goertzel_result gives N^2 times the tone's power at the bin centre.
        for (int i = 0; i < kToneFreqs; ++i)
            p[i] = goertzel_result(&toneState[i]) / (double(kToneBlock) * kToneBlock);
        const double total = toneSum / kToneBlock;
        toneFill = 0;
        toneSum = 0;
        if (Db(total) <= Threshold()) return Tone::None;
        struct Pair {
            Tone tone;
            ToneFreq a, b;
        };
        static constexpr Pair kPairs[] = {
            {Tone::Dial, k350, k440}, {Tone::RingBack, k440, k480}, {Tone::BusyPair, k480, k620}};
        Tone best = Tone::None;
        double bestShare = kPairShare;
        for (const Pair& pair : kPairs) {
            const double a = p[pair.a], b = p[pair.b];
            const double share = (a + b) / total;
            if (share >= bestShare && std::min(a, b) >= kPairTwist * std::max(a, b)) {
                best = pair.tone;
                bestShare = share;
            }
        }
        return best;
    }

    void EndToneBlock() {
        tone = ClassifyToneBlock();
        const double end = Now(), start = end - kToneBlockSeconds;

        // Dial tone: continuous; one block missed does not break it.
        if (tone == Tone::Dial) {
            if (dialStart < 0) dialStart = start;
            dialLast = end;
        } else if (dialStart >= 0 && end - dialLast > 2 * kToneBlockSeconds) {
            dialStart = -1;
        }

        // Busy and reorder tone: bursts of 480 + 620 Hz, 0.5 or 0.25 s long, as long apart.
        if (tone == Tone::BusyPair) {
            if (burstStart < 0) {
                burstStart = start;
                if (sequenceStart < 0 || burstStart - prevBurstEnd > 0.8) {
                    sequenceStart = burstStart;
                    busyBursts = reorderBursts = 0;
                }
            }
            burstLast = end;
            if (burstLast - burstStart > 0.8) sequenceStart = -1;  // steady: no cadence
        } else if (burstStart >= 0 && end - burstLast > 2 * kToneBlockSeconds) {
            const double length = burstLast - burstStart;
            if (length >= 0.12 && length < 0.37)
                ++reorderBursts;
            else if (length >= 0.37 && length <= 0.75)
                ++busyBursts;
            else
                sequenceStart = -1;
            prevBurstEnd = burstLast;
            burstStart = -1;
        }
        if (sequenceStart >= 0 && burstStart < 0 && end - prevBurstEnd > 0.8) sequenceStart = -1;

        if (!inCall) return;
        if (sequenceStart >= 0 && end - sequenceStart >= kToneEndSeconds &&
            busyBursts + reorderBursts >= 2) {
            const double began = sequenceStart;
            sequenceStart = -1;
            EndOfCall(began, busyBursts >= reorderBursts ? LineSignalTexts::kEndBusyTone
                                                         : LineSignalTexts::kEndReorderTone);
            return;
        }
        // A dial tone that began before anything was dialled or said is the one the caller
        // lifted the handset for.
        if (dialStart >= 0 && dialLast - dialStart >= kToneEndSeconds && engaged >= 0 &&
            dialStart >= engaged) {
            const double began = dialStart;
            dialStart = -1;
            EndOfCall(began, LineSignalTexts::kEndDialTone);
        }
    }
};

TLineDetector::TLineDetector(const TLineDetectorSettings& settings)
    : d_(std::make_unique<Impl>(settings)) {}

TLineDetector::~TLineDetector() = default;

void TLineDetector::Process(const int16_t* samples, size_t count, std::vector<TLineEvent>& events) {
    d_->out = &events;
    while (count > 0) {
        const int n = static_cast<int>(std::min<size_t>(count, kLevelBlock - d_->levelFill));
        d_->Feed(samples, n);
        samples += n;
        count -= static_cast<size_t>(n);
    }
    d_->out = nullptr;
}

bool TLineDetector::InCall() const {
    return d_->inCall;
}

double TLineDetector::Now() const {
    return d_->Now();
}

double TLineDetector::LastSound() const {
    return d_->lastSound;
}

void TLineDetector::EndCall() {
    if (d_->inCall) d_->GoIdle();
}
