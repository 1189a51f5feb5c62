#include "Backends/Zizive/ZiziveRunnerScript.h"

#include "Backends/Zizive/LocalZiziveRuntime.h"

QString ziziveRunnerScript()
{
    static const QString script = QStringLiteral(R"PY(import json
import sys
import time

import torch
from transformers import AutoModelForSpeechSeq2Seq, AutoProcessor
from transformers.audio_utils import load_audio
from transformers.models.cohere_asr import processing_cohere_asr

MODEL_ID = "%1"
REVISION = "%2"

audio_path = sys.argv[1]
language = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else "da"
if language not in ("da", "en"):
    language = "da"

# The processor only knows the languages of the base model; the fine-tune adds Danish.
processing_cohere_asr.LANGUAGES.add("da")

started = time.time()
processor = AutoProcessor.from_pretrained(MODEL_ID, revision=REVISION, trust_remote_code=False)
audio = load_audio(audio_path, sampling_rate=16000)

device = "mps" if torch.backends.mps.is_available() else "cpu"
dtype = torch.bfloat16 if device == "mps" else torch.float32
model = AutoModelForSpeechSeq2Seq.from_pretrained(MODEL_ID, revision=REVISION, trust_remote_code=False, dtype=dtype)
model = model.to(device)
model.eval()

inputs = processor(audio, sampling_rate=16000, return_tensors="pt", language=language)
audio_chunk_index = inputs.pop("audio_chunk_index", None)
inputs = inputs.to(model.device, dtype=model.dtype)

with torch.inference_mode():
    outputs = model.generate(**inputs, max_new_tokens=256)

if hasattr(processor, "batch_decode"):
    texts = processor.batch_decode(
        outputs, skip_special_tokens=True, audio_chunk_index=audio_chunk_index, language=language
    )
    text = texts[0] if texts else ""
else:
    text = processor.decode(outputs[0], skip_special_tokens=True, audio_chunk_index=audio_chunk_index, language=language)

print(json.dumps(
    {"text": text.strip(), "elapsed_seconds": time.time() - started, "device": device, "dtype": str(dtype)},
    ensure_ascii=False,
))
)PY")
                                      .arg(LocalZiziveRuntime::modelID, LocalZiziveRuntime::modelRevision);
    return script;
}
