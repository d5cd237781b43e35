#pragma once

// Makes the game's custom UI elements known to documents by their tags, with their attributes
// (idempotent: a second call registers the same again).
void RegisterUIElementTypes();
