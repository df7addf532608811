// The stand-in ad network: loading, showing and closing ads, and the events it reports.
#include "engine/services/ad_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/mediation_relay.h"

namespace grit::ads {

namespace {

/// Where a banner position puts the banner's pivot on the screen (0..1 on both axes).
Vec2 anchorOf(AdPosition p) {
    // The y axis points up: 1 is the top edge and 0 the bottom. A value outside the enum falls
    // through to the top centre.
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1};
        case AdPosition::Bottom:
            return {0.5f, 0};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 1};
}

std::string secondsLeft(const char* what, double seconds) {
    char buffer[64];
    // Rounding up keeps the count at 1 until the time has run out: 4.2 seconds reads "5 s" and 0.1
    // reads "1 s". Negative time is clamped to "0 s".
    std::snprintf(buffer, sizeof buffer, "%s %d s", what,
                  static_cast<int>(std::ceil(std::max(0.0, seconds))));
    return buffer;
}

}  // namespace

const char* kindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded video";
    }
    return "ad";
}

// ---------------------------------------------------------------- Ad

Ad::~Ad() {
    destroy();
}

// Clearing the source's network pointer passes on ownership; otherwise its destructor would
// release the slot that now belongs to this handle.
Ad::Ad(Ad&& other) noexcept
    : net_(std::exchange(other.net_, nullptr)),
      slot_(other.slot_),
      generation_(other.generation_) {}

Ad& Ad::operator=(Ad&& other) noexcept {
    if (this != &other) {
        // The ad held so far is released first, because its slot and generation are about to be
        // overwritten.
        destroy();
        net_ = std::exchange(other.net_, nullptr);
        slot_ = other.slot_;
        generation_ = other.generation_;
    }
    return *this;
}

// A handle without a live ad answers Banner, so this value alone does not prove that an ad exists.
AdKind Ad::kind() const {
    const auto* s = net_ ? net_->live(slot_, generation_) : nullptr;
    return s ? s->kind : AdKind::Banner;
}

void Ad::setListeners(AdListeners listeners) {
    if (auto* s = net_ ? net_->live(slot_, generation_) : nullptr)
        s->listeners = std::move(listeners);
}

void Ad::load() {
    if (net_ && net_->live(slot_, generation_)) net_->startLoad(slot_);
}

bool Ad::isLoaded() const {
    const auto* s = net_ ? net_->live(slot_, generation_) : nullptr;
    return s && s->state == AdNetwork::State::Loaded;
}

bool Ad::show() {
    return net_ && net_->live(slot_, generation_) && net_->showSlot(slot_);
}

void Ad::hide() {
    auto* s = net_ ? net_->live(slot_, generation_) : nullptr;
    if (!s || s->kind != AdKind::Banner) return;
    // Clearing the wish also matters while the banner is still loading: it then stays hidden when
    // the load completes.
    s->wantVisible = false;
    net_->refreshBanner(*s);
}

bool Ad::onScreen() const {
    const auto* s = net_ ? net_->live(slot_, generation_) : nullptr;
    if (!s) return false;
    if (s->kind == AdKind::Banner) return s->view.shown();
    return s->state == AdNetwork::State::Showing || s->state == AdNetwork::State::Closing;
}

// Calling this again is harmless, as the pointer is cleared and release ignores a generation that
// is no longer live.
void Ad::destroy() {
    if (net_) net_->release(slot_, generation_);
    net_ = nullptr;
}

// ---------------------------------------------------------------- AdNetwork

AdNetwork::AdNetwork(Engine& engine, AdNetworkConfig config)
    : engine_(engine), config_(std::move(config)) {}

AdNetwork::~AdNetwork() = default;

void AdNetwork::initialize(std::function<void()> done) {
    if (done) initDone_.push_back(std::move(done));
    // This event belongs to no slot, so it carries kNone and deliver handles it before looking up
    // any ad. With two calls before delivery, the first event runs both callbacks and the second
    // finds the list empty.
    pending_.push_back({kNone, 0, Event::Initialized, engine_.frame() + 1});
}

Ad AdNetwork::createBanner(const std::string& unitId, AdSize size, AdPosition position) {
    Ad ad = create(AdKind::Banner, unitId);
    // The reference is good only until the next create, which may grow the vector and move the
    // slots.
    Slot& s = slots_[ad.slot_];
    s.size = size;
    s.position = position;
    return ad;
}

Ad AdNetwork::createInterstitial(const std::string& unitId) {
    return create(AdKind::Interstitial, unitId);
}

Ad AdNetwork::createRewarded(const std::string& unitId) {
    return create(AdKind::Rewarded, unitId);
}

// Takes the first dead slot or appends one, then resets it while raising its generation. If slot 0
// held generation 1 and was released, the next ad gets slot 0 with generation 2, so handles and
// queued events still carrying 1 no longer match.
Ad AdNetwork::create(AdKind kind, const std::string& unitId) {
    uint32_t at = 0;
    while (at < slots_.size() && slots_[at].alive)
        ++at;
    if (at == slots_.size()) slots_.emplace_back();
    Slot& s = slots_[at];
    const uint32_t generation = s.generation + 1;
    s = Slot{};
    s.generation = generation;
    s.alive = true;
    s.kind = kind;
    s.unitId = unitId;
    ++counters_[index(kind)].created;
    return Ad(this, at, generation);
}

// The gate for handles and queued events: the slot must exist, be alive and have the same
// generation. Don't keep the pointer across a create, which can reallocate the slots.
AdNetwork::Slot* AdNetwork::live(uint32_t slot, uint32_t generation) {
    if (slot >= slots_.size()) return nullptr;
    Slot& s = slots_[slot];
    return s.alive && s.generation == generation ? &s : nullptr;
}

const AdNetwork::Slot* AdNetwork::live(uint32_t slot, uint32_t generation) const {
    return const_cast<AdNetwork*>(this)->live(slot, generation);
}

int AdNetwork::alive(AdKind kind) const {
    return static_cast<int>(std::count_if(
        slots_.begin(), slots_.end(), [&](const Slot& s) { return s.alive && s.kind == kind; }));
}

void AdNetwork::queue(uint32_t slot, Event event) {
    // The generation is stored so that deliver can drop the event if the slot is released or
    // reused first. An event queued in frame 10 is due from frame 11.
    pending_.push_back({slot, slots_[slot].generation, event, engine_.frame() + 1});
}

void AdNetwork::release(uint32_t slot, uint32_t generation) {
    Slot* s = live(slot, generation);
    if (!s) return;
    // Destroying the ad on screen takes the overlay down without finish, so neither a close nor a
    // reward is counted or queued. Resetting showing_ also keeps it from pointing at a dead slot.
    if (showing_ == slot) {
        overlay_.clear();
        showing_ = kNone;
        remaining_ = 0;
    }
    s->view.clear();
    ++counters_[index(s->kind)].destroyed;
    // From here live rejects the old generation, which silences events still pending. Dropping the
    // listeners frees whatever they captured now rather than when the slot is reused.
    s->alive = false;
    s->listeners = {};
}

void AdNetwork::startLoad(uint32_t slot) {
    Slot& s = slots_[slot];
    // Closing is refused too, because the pending Closed event will set the state to Used and
    // would wipe out a load started in between.
    if (s.state == State::Showing || s.state == State::Closing) {
        log::warning(std::string("Ad network: a ") + kindName(s.kind) +
                     " on screen cannot load again");
        return;
    }
    s.state = State::Loading;
    // Loading again while already loading restarts the full delay and counts as another load.
    s.loadLeft = config_.loadDelaySeconds;
    ++counters_[index(s.kind)].loads;
}

void AdNetwork::forceLoaded(AdKind kind) {
    // Only the timer is changed; the next pass of beginFrame settles the load, so a failure set
    // through setFailLoads still applies.
    for (Slot& s : slots_)
        if (s.alive && s.kind == kind && s.state == State::Loading) s.loadLeft = -1;
}

bool AdNetwork::showSlot(uint32_t slot) {
    Slot& s = slots_[slot];
    if (s.kind == AdKind::Banner) {
        // The wish is remembered even before the banner has loaded; beginFrame refreshes it when
        // the load completes. That is why a banner returns true here without being visible yet.
        s.wantVisible = true;
        refreshBanner(s);
        return true;
    }
    if (s.state != State::Loaded) {
        log::warning(std::string("Ad network: a ") + kindName(s.kind) +
                     " was shown before it loaded");
        return false;
    }
    if (showing_ != kNone) {
        log::warning(std::string("Ad network: a ") + kindName(s.kind) +
                     " cannot open over another full-screen ad");
        return false;
    }
    const bool rewarded = s.kind == AdKind::Rewarded;
    // Taken after the refusals above, so a rejected show does not use up a card.
    const HouseCard& card = nextCard();
    s.state = State::Showing;
    showing_ = slot;
    // Set before the overlay is built, since its first countdown text is made from this value.
    remaining_ = autoCloseSeconds(s.kind);
    overlay_ = AdView::fullScreen(engine_, card, rewarded, [this] { closeFullScreen(); });
    overlay_.setCountdown(secondsLeft(rewarded ? "Reward in" : "Closes in", remaining_));
    ++counters_[index(s.kind)].shows;
    queue(slot, Event::Opening);
    log::info(std::string("Ad network: ") + kindName(s.kind) + " shown (\"" + card.headline +
              "\")");
    return true;
}

double AdNetwork::autoCloseSeconds(AdKind kind) const {
    return kind == AdKind::Rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
}

AdKind AdNetwork::fullScreenKind() const {
    return showing_ != kNone ? slots_[showing_].kind : AdKind::Banner;
}

bool AdNetwork::closeFullScreen() {
    if (showing_ == kNone) return false;
    finish(false);
    return true;
}

bool AdNetwork::finishFullScreen() {
    if (showing_ == kNone) return false;
    // Only a rewarded video earns something; an interstitial just closes.
    finish(slots_[showing_].kind == AdKind::Rewarded);
    return true;
}

void AdNetwork::finish(bool rewarded) {
    const uint32_t slot = showing_;
    Slot& s = slots_[slot];
    // Must be read before remaining_ is reset below. With 5 seconds in total and 1.5 left, the log
    // says 3.5.
    const double shownFor = autoCloseSeconds(s.kind) - remaining_;
    overlay_.clear();
    showing_ = kNone;
    remaining_ = 0;
    // A full-screen ad shows once; it must be loaded again.
    s.state = withholdClose_ ? State::Used : State::Closing;
    if (rewarded) {
        ++counters_[index(s.kind)].rewards;
        // Queued ahead of Closed, and delivery keeps queue order, so the listener learns of the
        // reward before the close.
        queue(slot, Event::Reward);
    }
    ++counters_[index(s.kind)].closes;
    if (!withholdClose_) queue(slot, Event::Closed);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.1f", shownFor);
    log::info(std::string("Ad network: ") + kindName(s.kind) + " closed after " + buffer + " s" +
              (rewarded ? ", reward granted" : ""));
}

bool AdNetwork::bannerVisible() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) {
        return s.alive && s.kind == AdKind::Banner && s.view.shown();
    });
}

void AdNetwork::refreshBanner(Slot& s) {
    const bool visible = s.wantVisible && s.state == State::Loaded;
    // Acting only on a difference means repeated shows neither rebuild the view nor advance to
    // another card.
    if (visible == s.view.shown()) return;
    if (visible)
        s.view =
            AdView::banner(engine_, nextCard(),
                           {static_cast<float>(s.size.width), static_cast<float>(s.size.height)},
                           anchorOf(s.position));
    else
        s.view.clear();
}

const HouseCard& AdNetwork::nextCard() {
    // Static because a reference is returned and must outlive the call.
    static const HouseCard kPlain{};
    if (config_.cards.empty()) return kPlain;
    // Banners and full-screen ads draw from the same rotation: with three cards the picks run 0,
    // 1, 2, 0.
    const HouseCard& card = config_.cards[nextCard_ % config_.cards.size()];
    ++nextCard_;
    return card;
}

void AdNetwork::beginFrame(Engine& engine) {
    const double dt = engine.time().unscaledDeltaTime;

    // Events of earlier frames first: nothing queued in this frame is delivered in it.
    const uint64_t frame = engine.frame();
    std::vector<Pending> due;
    // Events that are not yet due move to the front and stay; the due ones gather at the back. The
    // stable form keeps both groups in queue order, on which Reward before Closed depends.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [&](const Pending& p) { return p.notBefore > frame; });
    // Due events leave pending_ before any listener runs, since a listener may call load or show
    // and push new events into that vector.
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    for (const Pending& p : due)
        deliver(p);

    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.alive || s.state != State::Loading) continue;
        // Unscaled time keeps loads running while the game's time scale is zero. A delay of 0
        // settles the first time this loop reaches the ad.
        s.loadLeft -= dt;
        if (s.loadLeft > 0) continue;
        Counters& c = counters_[index(s.kind)];
        // The failure switch is read when the load ends, not when it starts, so changing it
        // affects loads already under way.
        if (failLoads_[index(s.kind)]) {
            s.state = State::Failed;
            ++c.failed;
            queue(i, Event::Failed);
        } else {
            s.state = State::Loaded;
            ++c.loaded;
            queue(i, Event::Loaded);
            // Shows a banner whose show() came before the load finished; the other kinds wait for
            // an explicit show.
            if (s.kind == AdKind::Banner) refreshBanner(s);
        }
    }

    if (showing_ != kNone) {
        remaining_ -= dt;
        const bool rewarded = slots_[showing_].kind == AdKind::Rewarded;
        // Running out of time grants the reward only for a rewarded video, unlike the close
        // button, which passes false for both kinds.
        if (remaining_ <= 0)
            finish(rewarded);
        else
            overlay_.setCountdown(secondsLeft(rewarded ? "Reward in" : "Closes in", remaining_));
    }
}

void AdNetwork::deliver(const Pending& p) {
    if (p.event == Event::Initialized) {
        initialized_ = true;
        // Moved out first, so a callback that calls initialize again adds to the emptied member
        // list instead of the one being walked.
        std::vector<std::function<void()>> done = std::move(initDone_);
        initDone_.clear();
        for (auto& fn : done)
            fn();
        return;
    }
    Slot* s = live(p.slot, p.generation);
    if (!s) return;  // destroyed since: its events die with it
    // A copy: the listener may destroy or replace its own ad.
    const AdListeners l = s->listeners;
    switch (p.event) {
        case Event::Loaded:
            if (l.loaded) l.loaded();
            break;
        case Event::Failed:
            if (l.failedToLoad) l.failedToLoad("No fill");
            break;
        case Event::Opening:
            if (l.opening) l.opening();
            break;
        case Event::Closed:
            // Set before the listener runs, so that a load() made inside it is accepted and its
            // Loading state is not overwritten. The slot is not touched after the call, because
            // the listener may create ads and move the slots.
            s->state = State::Used;
            if (l.closed) l.closed();
            break;
        case Event::Reward:
            if (l.earnedReward) l.earnedReward(config_.reward);
            break;
        case Event::Initialized:
            break;
    }
}

AdNetwork& installAds(Engine& engine, AdNetworkConfig config) {
    // The engine takes over both systems, so the returned reference owns nothing and is valid only
    // as long as the engine keeps the network.
    AdNetwork& net = engine.addSystem(std::make_unique<AdNetwork>(engine, std::move(config)));
    engine.addSystem(std::make_unique<MediationRelay>());
    return net;
}

}  // namespace grit::ads
