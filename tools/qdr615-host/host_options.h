// Command line of qdr615-host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HostOptions {
    std::optional<std::string> connect_port;  // connect there and print the settings
    std::optional<std::string> version_of;    // print this module's version text
    bool version_of_registered = false;       // ... of the registered control module
    bool help = false;
};

struct ParsedHostOptions {
    HostOptions options;
    std::string error;  // empty when understood
};

ParsedHostOptions ParseHostOptions(const std::vector<std::string_view> &args);
std::string HostHelpText();
