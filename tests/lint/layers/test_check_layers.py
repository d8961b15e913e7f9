#!/usr/bin/env python3
"""The layer check finds every planted offence in a small tree, and nothing else."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_layers  # noqa: E402

EXPECTED = [
    'src/app/core/Registry.h:2: core uses "backend/repository/UserRepository.h" '
    '(a higher layer: backend/messaging/media)',
    'src/app/features/a/AFeature.cpp:2: features/a uses "features/b/BViewModel.h" (another feature: features/b)',
    "src/app/features/a/AScreen.qml:5: features/a uses BScreen (another feature: features/b)",
    "src/app/features/a/AScreen.qml:6: features/a uses BViewModel (another feature: features/b)",
    "src/app/ui/Dialogs.qml:3: ui uses features/a/AScreen.qml (a higher layer: features/a)",
]

found = check_layers.check(pathlib.Path(__file__).parent / "fixture")
if found != EXPECTED:
    print("expected:\n  " + "\n  ".join(EXPECTED))
    print("found:\n  " + "\n  ".join(found))
    sys.exit(1)
print("all %d planted offences found" % len(EXPECTED))
