// The core: includes nothing of the tree.
#pragma once
