// The two shipped texture maps, generated: jupiter2 (a banded gas giant with
// a large oval storm) and earth2 (continents, oceans and polar caps).
#pragma once

#include "pcx_writer.h"

namespace orbeline {

TextureMap JupiterMap();
TextureMap EarthMap();

}  // namespace orbeline
