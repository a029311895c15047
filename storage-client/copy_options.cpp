/*
 * Parses the do3riz cp command line into CopyOptions and returns the options, a help request or a
 * single error text. Help wins over every other argument. Flags and positionals are then read in
 * one pass, the two positionals are checked, the keys fall back to the given defaults, and the
 * endpoint is validated last.
 */
#include "copy_options.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "object_address.h"
#include "platform/format.h"

namespace {

// Upper bound accepted for --parallel, also quoted in its error text.
constexpr int maxParallel = 256;
constexpr std::string_view remoteScheme = "us3://";

// Ties a flag name to the CopyOptions string it fills, through a pointer to member, so one loop
// handles all three string flags.
struct ValueOption {
  std::string_view name;
  std::string CopyOptions::*field;
};

constexpr ValueOption stringOptions[] = {
    {"--accesskey", &CopyOptions::accessKey},
    {"--secretkey", &CopyOptions::secretKey},
    {"--endpoint", &CopyOptions::endpoint},
};

// Accepts only a whole decimal in 1..256 that fills the whole text: "8" gives 8, while "8x", "0",
// "" and "300" give nothing.
std::optional<int> parseParallel(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > maxParallel) {
    return std::nullopt;
  }
  return value;
}

std::string trimSlashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

// Splits us3://BUCKET/PREFIX; returns an error text or empty.
std::string splitRemote(std::string_view remote, CopyOptions& options) {
  if (!remote.starts_with(remoteScheme)) {
    return "the destination must start with us3://";
  }
  remote.remove_prefix(remoteScheme.size());
  auto slash = remote.find('/');
  options.bucket = std::string(remote.substr(0, slash));
  if (options.bucket.empty()) return "the destination names no bucket";
  options.prefix = slash == std::string_view::npos ? "" : trimSlashes(remote.substr(slash + 1));
  return {};
}

CopyOptionsResult fail(std::string error) {
  CopyOptionsResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

// Help is looked for across every argument first, so "cp --bogus -h" prints the usage rather than
// an error.
CopyOptionsResult parseCopyOptions(const std::vector<std::string>& args, const KeyDefaults& defaults) {
  for (const auto& arg : args) {
    if (arg == "-h" || arg == "--help") {
      CopyOptionsResult result;
      result.helpRequested = true;
      return result;
    }
  }
  if (args.empty()) return fail("no command given");
  if (args[0] != "cp") return fail("unknown command '" + args[0] + "' (only cp is supported)");

  CopyOptionsResult result;
  CopyOptions& options = result.options;
  std::vector<std::string> positionals;
  bool recursive = false;
  bool parallelSeen = false;

  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-r" || arg == "--recursive") {
      recursive = true;
      continue;
    }
    // A lone "-" counts as a positional, not a flag.
    if (!arg.starts_with("-") || arg == "-") {
      positionals.emplace_back(arg);
      continue;
    }
    // Accept both "--name value" and "--name=value".
    std::string_view name = arg;
    std::optional<std::string> value;
    // Only long flags split at '='. "--endpoint=h" gives name "--endpoint" and value "h", while
    // "-x=1" stays whole and is reported as unknown.
    if (auto eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      value = std::string(arg.substr(eq + 1));
    }
    // Uses the inline value if there is one, else consumes the next argument by advancing i, so a
    // flag's value is never read as a positional. A flag at the end has no value, and "--endpoint
    // -r" takes "-r" as its value.
    auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };

    if (name == "--parallel") {
      if (parallelSeen) return fail("--parallel given twice");
      parallelSeen = true;
      auto text = takeValue();
      if (!text) return fail("--parallel needs a value");
      auto parallel = parseParallel(*text);
      if (!parallel) {
        return fail("--parallel must be a whole number from 1 to " + std::to_string(maxParallel));
      }
      options.parallel = *parallel;
      continue;
    }
    bool known = false;
    for (const auto& option : stringOptions) {
      if (name != option.name) continue;
      known = true;
      std::string& field = options.*option.field;
      // A repeat is detected by the field already being set, which works because an empty value is
      // refused just below.
      if (!field.empty()) return fail(std::string(option.name) + " given twice");
      auto text = takeValue();
      if (!text || text->empty()) return fail(std::string(option.name) + " needs a value");
      field = *text;
    }
    if (!known) return fail("unknown option " + std::string(name));
  }

  if (positionals.size() != 2) return fail("expected exactly LOCAL and us3://BUCKET/PREFIX");
  // -r may appear anywhere among the arguments.
  if (!recursive) return fail("copying a folder needs -r");
  options.localPath = positionals[0];
  if (options.localPath.empty()) return fail("LOCAL is empty");
  if (auto error = splitRemote(positionals[1], options); !error.empty()) return fail(error);
  // Named where each value came from, never shown.
  const char* accessKeySource = options.accessKey.empty() ? accessKeyVariable : "--accesskey";
  const char* secretKeySource = options.secretKey.empty() ? secretKeyVariable : "--secretkey";
  if (options.accessKey.empty()) options.accessKey = defaults.accessKey;
  if (options.secretKey.empty()) options.secretKey = defaults.secretKey;
  if (options.accessKey.empty()) return fail(std::string("--accesskey or ") + accessKeyVariable + " is required");
  if (options.secretKey.empty()) return fail(std::string("--secretkey or ") + secretKeyVariable + " is required");
  // After the key checks above, only --endpoint can still be empty here.
  for (const auto& option : stringOptions) {
    if ((options.*option.field).empty()) return fail(std::string(option.name) + " is required");
  }
  // A line break in a key or the endpoint would add lines of its own to
  // every request's header.
  for (auto [value, source] : {std::pair{&options.accessKey, accessKeySource},
                               std::pair{&options.secretKey, secretKeySource},
                               std::pair{&options.endpoint, "--endpoint"}}) {
    if (platform::holdsControl(*value)) return fail(std::string(source) + " must not contain control characters");
  }
  // The endpoint reaches parseEndpoint only after the control-character test, so it never holds a
  // line break there.
  EndpointResult endpoint = parseEndpoint(options.endpoint);
  if (!endpoint.error.empty()) return fail(endpoint.error);
  options.baseUrl = endpoint.baseUrl;
  return result;
}

std::string usageText() {
  return "usage: do3riz cp LOCAL us3://BUCKET/PREFIX -r [--parallel N]\n"
         "                [--accesskey KEY] [--secretkey SECRET] --endpoint HOST\n"
         "\n"
         "Uploads every regular file below the folder LOCAL to BUCKET under\n"
         "PREFIX/<path relative to LOCAL>, at most N (default 10, up to 256)\n"
         "at a time. HOST is reached over HTTPS; an endpoint written as\n"
         "http://host:port or https://host:port is used as given.\n"
         "The keys may come from DO3RIZ_ACCESS_KEY and DO3RIZ_SECRET_KEY instead\n"
         "of the command line; a flag wins over its variable.\n"
         "The signing region is taken from DO3RIZ_REGION (default us-east-1).\n"
         "Keys, endpoint and region must not hold control characters.\n"
         "\n"
         "Exit status: 0 when every file arrived, 1 otherwise, 2 on a usage error.\n";
}
