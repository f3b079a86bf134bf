/*
 * Keeps one owned instance of each outside service in a single registry and builds the ads and
 * analytics services that start-up can register. Building and registering are separate steps:
 * build() and create() only hand the object to the caller. Getters fill an empty slot with a null
 * service, so callers need no null check. The pointers they return are borrowed and end when that
 * service is replaced or deregistered.
 */
#include "services/ServiceLocator.h"

#include "services/GoogleAds.h"
#include "services/GoogleAnalytics.h"

namespace {

struct Registry {
  std::unique_ptr<AdsInterface> ads;
  std::unique_ptr<MultiAnalytics> analytics;
  std::unique_ptr<ConfigInterface> config;
  std::unique_ptr<AudioInterface> audio;
  std::unique_ptr<MessageInterface> message;
  // The makers are kept beside the services but are untouched by the deregister calls, so an
  // installed maker stays until another is set.
  AdsBuilder::Maker adsMaker;
  AnalyticsFactory::Maker analyticsMaker;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void ServiceLocator::registerAds(std::unique_ptr<AdsInterface> ads) { registry().ads = std::move(ads); }

// Unlike the other services, which are replaced, a second registration joins the first inside the
// MultiAnalytics.
void ServiceLocator::registerAnalytics(std::unique_ptr<AnalyticsInterface> analytics) {
  auto& r = registry();
  if (!r.analytics) r.analytics = std::make_unique<MultiAnalytics>();
  r.analytics->addAnalytics(std::move(analytics));
}

void ServiceLocator::registerConfig(std::unique_ptr<ConfigInterface> config) { registry().config = std::move(config); }
void ServiceLocator::registerAudio(std::unique_ptr<AudioInterface> audio) { registry().audio = std::move(audio); }
void ServiceLocator::registerMessage(std::unique_ptr<MessageInterface> message) {
  registry().message = std::move(message);
}

AdsInterface* ServiceLocator::getAds() {
  auto& r = registry();
  if (!r.ads) r.ads = std::make_unique<NullAds>();
  return r.ads.get();
}

AnalyticsInterface* ServiceLocator::getAnalytics() {
  auto& r = registry();
  // An empty MultiAnalytics serves as the null service here. A later registerAnalytics() adds to
  // this same object, so pointers handed out earlier stay valid and reach the new service too.
  if (!r.analytics) r.analytics = std::make_unique<MultiAnalytics>();
  return r.analytics.get();
}

ConfigInterface* ServiceLocator::getConfig() {
  auto& r = registry();
  if (!r.config) r.config = std::make_unique<NullConfig>();
  return r.config.get();
}

AudioInterface* ServiceLocator::getAudio() {
  auto& r = registry();
  if (!r.audio) r.audio = std::make_unique<NullAudio>();
  return r.audio.get();
}

MessageInterface* ServiceLocator::getMessage() {
  auto& r = registry();
  if (!r.message) r.message = std::make_unique<NullMessage>();
  return r.message.get();
}

void ServiceLocator::deregisterAds() { registry().ads.reset(); }
void ServiceLocator::deregisterAnalytics() { registry().analytics.reset(); }
void ServiceLocator::deregisterConfig() { registry().config.reset(); }
void ServiceLocator::deregisterAudio() { registry().audio.reset(); }
void ServiceLocator::deregisterMessage() { registry().message.reset(); }

std::unique_ptr<AdsInterface> AdsBuilder::build() const {
  auto& r = registry();
  if (kind_ != 1) return std::make_unique<NullAds>();
  // An installed maker has the last word: its nullptr gives the null service and does not fall
  // through to GoogleAds. Setting an empty maker brings GoogleAds back.
  if (r.adsMaker) {
    if (auto ads = r.adsMaker(*this)) return ads;
    return std::make_unique<NullAds>();
  }
  return std::make_unique<GoogleAds>(*this);
}

void AdsBuilder::setNetworkMaker(Maker maker) { registry().adsMaker = std::move(maker); }

std::unique_ptr<AnalyticsInterface> AnalyticsFactory::create(int kind) {
  auto& r = registry();
  // Kind 0 differs between the two builders: create(0) gives real analytics, while
  // AdsBuilder(0).build() gives the null ads.
  if (kind != 0 && kind != 1) return std::make_unique<NullAnalytics>();
  if (r.analyticsMaker) {
    if (auto a = r.analyticsMaker()) return a;
    return std::make_unique<NullAnalytics>();
  }
  return std::make_unique<GoogleAnalytics>();
}

void AnalyticsFactory::setPlatformMaker(Maker maker) { registry().analyticsMaker = std::move(maker); }
