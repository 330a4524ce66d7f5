"""The training library as the local training worker and monitor read it:
item records found by "metadata.json" below the root, hidden folders left
out, and their "status" rewritten atomically with every other key kept."""

import datetime
import json
import os
import re
import tempfile
from dataclasses import dataclass

ITEM_FORMAT = "Scoreloom Training Item"
WORKER_BUSY = ("training", "evaluating")
HELD_OUT_SPLITS = ("validation", "test")
SAFE_MODEL = re.compile(r"^[A-Za-z0-9][A-Za-z0-9._-]*$")  # a model name that can name a folder


def now_text():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


@dataclass
class Item:
    path: str  # the item's "metadata.json"
    metadata: dict

    @property
    def folder(self):
        return os.path.dirname(self.path)

    @property
    def status(self):
        value = self.metadata.get("status")
        return value if isinstance(value, str) else "ready"

    @property
    def split(self):
        value = self.metadata.get("split")
        return value if isinstance(value, str) else "train"

    @property
    def identifier(self):
        value = self.metadata.get("id")
        return value if isinstance(value, str) else os.path.basename(self.folder)

    @property
    def title(self):
        for key in ("title", "id"):
            if isinstance(self.metadata.get(key), str):
                return self.metadata[key]
        return "Untitled"

    @property
    def model(self):
        value = self.metadata.get("model")
        return value if isinstance(value, str) else None

    @property
    def rights_cleared(self):
        return self.metadata.get("rights_cleared") is True


def read_item(path):
    """The item whose record is at PATH, or None when it cannot be read, is not
    a JSON object or is of another format."""
    try:
        with open(path, "rb") as file:
            metadata = json.loads(file.read().decode("utf-8"))
    except (OSError, ValueError):
        return None
    if not isinstance(metadata, dict) or metadata.get("format") != ITEM_FORMAT:
        return None
    return Item(path, metadata)


def scan(root):
    """Every item below ROOT, in a stable order; hidden folders are skipped."""
    items = []
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(name for name in folders if not name.startswith("."))
        if "metadata.json" in files and os.path.realpath(folder) != os.path.realpath(root):
            item = read_item(os.path.join(folder, "metadata.json"))
            if item is not None:
                items.append(item)
    return items


def write_json(path, value):
    """Writes VALUE as indented JSON with sorted keys, replacing PATH at once."""
    folder = os.path.dirname(path)
    handle, temporary = tempfile.mkstemp(prefix=".", suffix=".tmp", dir=folder)
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as file:
            json.dump(value, file, indent=4, sort_keys=True, ensure_ascii=False)
            file.write("\n")
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def write_status(path, status):
    """Sets "status" and "training_updated_at" of the record at PATH, read
    afresh so that every other key stays as it is on disk."""
    item = read_item(path)
    if item is None:
        raise OSError(f"{path} is no longer a training item")
    metadata = dict(item.metadata, status=status, training_updated_at=now_text())
    write_json(path, metadata)


def queue_refusal(item):
    """Why a queued item may not be trained, or None when it may."""
    if not item.rights_cleared:
        return "its training rights are not cleared"
    if item.split != "train":
        return f"it is in the {item.split} split, not the train split"
    if item.model is None or not SAFE_MODEL.match(item.model):
        return "it names no usable model"
    return None


def trainable_groups(queued, mark):
    """The queued items that may be trained, by model; the others are marked
    "failed" through MARK(item, status, reason)."""
    groups = {}
    for item in queued:
        refusal = queue_refusal(item)
        if refusal:
            mark(item, "failed", refusal)
        else:
            groups.setdefault(item.model, []).append(item)
    return groups


def held_out(items, model):
    """The items that score candidates of MODEL: rights cleared, in the
    validation or test split."""
    return [item for item in items
            if item.model == model and item.rights_cleared and item.split in HELD_OUT_SPLITS]
