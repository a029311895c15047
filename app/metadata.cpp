/*
 * Builds the tool's packaging record once, on first call, and hands out that same constant record
 * on every later call.
 */
#include "app/metadata.h"

#include "app/resources.h"

const AppMetadata& appMetadata() {
  static const AppMetadata metadata{
      .ID = "com.norvane.sliventa",
      .Name = "Sliventa.exe",
      .Version = "1.0.0",
      .Build = 30,
      .Icon = {"Icon.png", iconData()},
      .Release = true,
      .Custom = {},
  };
  return metadata;
}
