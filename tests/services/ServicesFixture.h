/*
 * Lets service tests run without a device: whatever the code under test sends through JniUtils
 * lands in vectors that the test reads back as short strings. The transport must be installed
 * before the services start, or their first calls go unrecorded. Director, play services and log
 * sink are shared by all tests, so they are reset or restored around each one.
 */
#pragma once
// A platform that records every call, answers from a table, and a fixture that installs it,
// captures the engine log and runs the main-thread queue on demand.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "services/JniUtils.h"
#include "services/PlayServises.h"
#include "services/ServiceLocator.h"

struct RecordingTransport : ulm::PlatformTransport {
  struct Call {
    std::string className, method, args;
  };
  std::vector<Call> calls;
  std::map<std::string, std::string> answers;  // by method name
  std::vector<std::string> urls;

  std::string call(const std::string& className, const std::string& method, const std::string& args) override {
    calls.push_back({className, method, args});
    // Looked up by method name alone: two classes with a method of the same name get the same
    // answer, and a method without an entry gets an empty string.
    auto it = answers.find(method);
    return it == answers.end() ? std::string() : it->second;
  }
  bool openURL(const std::string& url) override {
    urls.push_back(url);
    return true;
  }

  // "method args" of the calls to one class, in order.
  std::vector<std::string> sent(const std::string& className) const {
    // A call of initialize with ["app-1"] comes back as: initialize ["app-1"].
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.className == className) out.push_back(c.method + " " + c.args);
    return out;
  }
};

struct PlatformTest : ::testing::Test {
  std::shared_ptr<RecordingTransport> platform = std::make_shared<RecordingTransport>();
  std::vector<std::string> log;
  engine::LogSink previousSink;

  void SetUp() override {
    engine::Director::getInstance()->reset();
    ulm::JniUtils::setTransport(platform);
    PlayServises::reset();
    // The sink captures this, so TearDown has to put the previous one back before the fixture is
    // destroyed.
    previousSink = engine::setLogSink([this](const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    ServiceLocator::deregisterAds();
    ServiceLocator::deregisterAnalytics();
    PlayServises::reset();
    engine::Director::getInstance()->reset();
    engine::setLogSink(previousSink);
    // Removed last, so a call made by the steps above still finds the recorder.
    ulm::JniUtils::setTransport(nullptr);
  }

  static void runMainThreadQueue() {
    engine::Director::getInstance()->getScheduler()->runFunctionsFromMainThreadQueue();
  }
  bool logged(const std::string& line) const {
    // Compares whole lines; part of a line does not match.
    for (auto& l : log)
      if (l == line) return true;
    return false;
  }
};
