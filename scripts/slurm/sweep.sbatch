#!/usr/bin/env bash
# One task of a sweep as a Slurm array job: task I of N takes the runs whose index modulo N is
# I, each task writing only its own runs' folders in the shared DIR.
#   sbatch scripts/slurm/sweep.sbatch PLAN.json DIR [GROWSIM-CLI]
# then, once every task has ended (ok or not), the table and the contact sheet:
#   sbatch --dependency=afterany:JOBID --wrap "growsim-cli sweep-merge DIR"
# A task that is killed (a time limit, a node lost) and run again does only the runs it had
# not finished; with "checkpoint_every" in the plan a run goes on from its last checkpoint.
# A task submitted again on its own (sbatch --array=5 ...) is an array of one task to Slurm:
# it takes the sweep's task count from DIR/.slurm-tasks, which the array wrote, or from
# GROWSIM_TASKS (sbatch --export=ALL,GROWSIM_TASKS=16 ...).
#SBATCH --job-name=growsim-sweep
#SBATCH --array=0-15
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=growsim-sweep-%A_%a.out
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: sbatch sweep.sbatch PLAN.json DIR [GROWSIM-CLI]" >&2
  exit 2
fi
plan=$1
out=$2
cli=${3:-growsim-cli}
record=$out/.slurm-tasks
tasks=${GROWSIM_TASKS:-}
if [[ -z $tasks ]]; then
  tasks=$SLURM_ARRAY_TASK_COUNT
  if [[ $tasks -eq 1 && -s $record ]]; then tasks=$(<"$record"); fi
fi
if [[ $SLURM_ARRAY_TASK_ID -ge $tasks ]]; then
  echo "sweep.sbatch: task $SLURM_ARRAY_TASK_ID submitted on its own, and $record does not say" \
    "the sweep's task count: give it, sbatch --export=ALL,GROWSIM_TASKS=N --array=$SLURM_ARRAY_TASK_ID ..." >&2
  exit 2
fi
if [[ $tasks -gt 1 && $SLURM_ARRAY_TASK_COUNT -gt 1 ]]; then
  mkdir -p "$out"
  echo "$tasks" >"$record.$SLURM_ARRAY_TASK_ID" && mv -f "$record.$SLURM_ARRAY_TASK_ID" "$record"
fi
exec "$cli" sweep "$plan" --out "$out" \
  --task "$SLURM_ARRAY_TASK_ID" --tasks "$tasks" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}"
