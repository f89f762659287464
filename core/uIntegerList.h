#pragma once

#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>
#include <vector>

// Which neighbour of a length a search takes (TDoubleIntegerList::NearIndex).
enum class TNearSide : quint8 {
    LongerElseLongest, // the shortest entry longer than the length, else the longest entry
    Longer,            // the shortest entry longer than the length, else none
    Shorter            // the longest entry shorter than the length, else none
};

// Sorts (key, value) pairs by their int key keeping the order of equal keys, as
// std::stable_sort does: a pass per byte of the key instead of a merge sort's many passes,
// which candidate lists of a hundred thousand songs, sorted again for every condition, feel.
template <class TEntry>
void StableSortByKey(QList<TEntry> &Items)
{
    const size_t N = size_t(Items.size());
    if (N < 512) {
        std::stable_sort(Items.begin(), Items.end(),
                         [](const TEntry &A, const TEntry &B) { return A.first < B.first; });
        return;
    }
    std::vector<TEntry> Scratch(N);
    TEntry *From = Items.data();
    TEntry *To = Scratch.data();
    // The sign bit flipped: negative keys come first when the bits are read as unsigned.
    const auto Byte = [](int Key, int Shift) { return (quint32(Key) ^ 0x80000000u) >> Shift & 0xFFu; };
    for (int Shift = 0; Shift < 32; Shift += 8) {
        size_t Starts[257] = {};
        for (size_t I = 0; I < N; ++I)
            ++Starts[Byte(From[I].first, Shift) + 1];
        for (size_t B = 1; B < 257; ++B)
            Starts[B] += Starts[B - 1];
        for (size_t I = 0; I < N; ++I)
            To[Starts[Byte(From[I].first, Shift)]++] = std::move(From[I]);
        std::swap(From, To);
    }
    // Four passes: the entries are back in Items.
}

// An ordered list of integers; duplicates allowed.
class TIntegerList
{
public:
    int Add(int Value)
    {
        FItems.append(Value);
        return int(FItems.size()) - 1;
    }
    void Delete(int Index) { FItems.remove(Index); }
    int Count() const { return int(FItems.size()); }
    int Items(int Index) const { return FItems.at(Index); }
    int operator[](int Index) const { return FItems.at(Index); }
    void SetItem(int Index, int Value) { FItems[Index] = Value; }
    int IndexOf(int Value) const { return int(FItems.indexOf(Value)); }
    void Clear() { FItems.clear(); }
    int Capacity() const { return int(FItems.capacity()); }
    void SetCapacity(int Value) { FItems.reserve(Value); }
    QList<int> ToArray() const { return FItems; }

private:
    QList<int> FItems;
};

// Entries of an integer key and a value, compared by key. A sorted list keeps ascending key
// order, ignores a key that is already present and supports the binary search and neighbour
// searches that song selection relies on; an unsorted list keeps insertion order (its searches
// are only meaningful once it is sorted).
template <class TValue>
class TIntegerKeyedList
{
public:
    explicit TIntegerKeyedList(bool Sorted = false) : FSorted(Sorted) {}

    int Count() const { return int(FItems.size()); }
    int Keys(int Index) const { return FItems.at(Index).first; }
    // Room for Value entries, so that filling a long list does not move it again and again.
    void SetCapacity(int Value) { FItems.reserve(Value); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value)
    {
        // Lists filled in key order (candidates come sorted by length) need no sort at all.
        const auto ByKey = [](const TEntry &A, const TEntry &B) { return A.first < B.first; };
        if (Value && !FSorted && !std::is_sorted(FItems.begin(), FItems.end(), ByKey))
            StableSortByKey(FItems);
        FSorted = Value;
    }

    // Binary search: true when Key is present; Index is its position or where it would go.
    bool FindKey(int Key, int &Index) const
    {
        const auto It =
            std::lower_bound(FItems.cbegin(), FItems.cend(), Key, [](const TEntry &E, int K) { return E.first < K; });
        Index = int(It - FItems.cbegin());
        return It != FItems.cend() && It->first == Key;
    }
    // Position of Key, -1 when absent (binary search in a sorted list, linear otherwise).
    int IndexOfKey(int Key) const
    {
        int Index = -1;
        if (FSorted)
            return FindKey(Key, Index) ? Index : -1;
        for (int J = 0; J < Count(); ++J)
            if (Keys(J) == Key)
                return J;
        return -1;
    }

    // The first position with a key greater than A, or -1.
    int NextGreater(int A) const
    {
        const int N = Count();
        if (N == 0)
            return -1;
        int J = StartOf(A);
        while (J < N && Keys(J) <= A)
            ++J;
        return J < N ? J : -1;
    }
    // The last position with a key smaller than A, or -1.
    int PrevSmaller(int A) const
    {
        if (Count() == 0)
            return -1;
        int J = StartOf(A);
        while (J >= 0 && Keys(J) >= A)
            --J;
        return J;
    }
    int NearIndex(int A, TNearSide Side, bool Neighbour) const
    {
        const int N = Count();
        if (N == 0)
            return -1;
        int I = 0;
        FindKey(A, I);
        if (!Neighbour)
            return I;
        if (Side == TNearSide::Shorter) {
            if (I == 0)
                return -1;
            return Keys(I - 1) >= A ? I - 2 : I - 1;
        }
        if (I < N - 1 && Keys(I) <= A)
            return I + 1;
        if (I < N && A < Keys(I))
            return I;
        return (Side == TNearSide::LongerElseLongest && I == N) ? N - 1 : -1;
    }
    // Where a walk through the list starts: near A, or at random among the first five
    // entries when A < 0.
    int StartIndex(int A) const
    {
        const int N = Count();
        if (N == 0)
            return -1;
        int J = 0;
        if (A < 0)
            J = int(QRandomGenerator::global()->bounded(std::min(N, 5)));
        else
            FindKey(A, J);
        if (J == 0)
            return 0;
        if (J < N)
            return Keys(J) >= A ? J : J + 1;
        return J - 1;
    }
    int PrevIndex(int A) const
    {
        const int N = Count();
        if (N == 0)
            return -1;
        int I = 0;
        FindKey(A, I);
        if (I == N)
            return N - 1;
        if (A < Keys(I))
            return I - 1;
        if (Keys(I) == A) {
            if (I == N - 1)
                return I - 1;
            if (I == 0)
                return -1;
        }
        return I;
    }

protected:
    using TEntry = std::pair<int, TValue>;

    // Returns the entry's position; Added tells whether a new entry was made.
    int Insert(int Key, TValue Value, bool &Added)
    {
        Added = false;
        int Index = Count();
        if (FSorted) {
            if (FindKey(Key, Index))
                return Index;
            FItems.insert(Index, TEntry(Key, std::move(Value)));
        } else {
            FItems.append(TEntry(Key, std::move(Value)));
        }
        Added = true;
        return Index;
    }
    TValue &ValueAt(int Index) { return FItems[Index].second; }
    const TValue &ValueAt(int Index) const { return FItems.at(Index).second; }
    void RemoveAt(int Index) { FItems.remove(Index); }
    void RemoveAll() { FItems.clear(); }

private:
    int StartOf(int A) const
    {
        int I = 0;
        FindKey(A, I);
        return I == Count() ? Count() - 1 : I;
    }

    QList<TEntry> FItems;
    bool FSorted;
};

// Integer keys with an object each. When the list owns its objects, Delete, RemoveKey, Clear
// and the destructor free them; an object whose key a sorted list already holds is not taken
// (the caller sees it by comparing Objects(returned index) with its own pointer).
template <class T>
class TIntegerObjectList : public TIntegerKeyedList<T *>
{
    using TBase = TIntegerKeyedList<T *>;

public:
    explicit TIntegerObjectList(bool OwnsObjects, bool Sorted = false) : TBase(Sorted), FOwnsObjects(OwnsObjects) {}
    ~TIntegerObjectList() { Clear(); }
    TIntegerObjectList(const TIntegerObjectList &) = delete;
    TIntegerObjectList &operator=(const TIntegerObjectList &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int AddKey(int Key) { return AddKeyObject(Key, nullptr); }
    int AddKeyObject(int Key, T *Obj)
    {
        bool Added = false;
        return this->Insert(Key, Obj, Added);
    }
    T *Objects(int Index) const { return this->ValueAt(Index); }
    // Replaces the object without freeing the old one.
    void SetObject(int Index, T *Obj) { this->ValueAt(Index) = Obj; }
    T *ObjectOfKey(int Key) const
    {
        const int Index = this->IndexOfKey(Key);
        return Index < 0 ? nullptr : Objects(Index);
    }

    void Delete(int Index)
    {
        T *Obj = Objects(Index);
        this->RemoveAt(Index);
        if (FOwnsObjects)
            delete Obj;
    }
    // Without Obj removes the entry of Key; with Obj the first entry of Key, from the found
    // position on, that holds Obj. Nothing happens when no such entry exists.
    void RemoveKey(int Key, T *Obj = nullptr)
    {
        const int Index = this->IndexOfKey(Key);
        if (Index < 0)
            return;
        if (!Obj) {
            Delete(Index);
            return;
        }
        for (int J = Index; J < this->Count() && this->Keys(J) == Key; ++J)
            if (Objects(J) == Obj) {
                Delete(J);
                return;
            }
    }
    // Removes the entry without freeing its object and hands the object to the caller.
    T *Extract(int Index)
    {
        T *Obj = Objects(Index);
        this->RemoveAt(Index);
        return Obj;
    }
    void Clear()
    {
        if (FOwnsObjects)
            for (int J = 0; J < this->Count(); ++J)
                delete Objects(J);
        this->RemoveAll();
    }

private:
    bool FOwnsObjects;
};

// Integer keys with a second integer each (the value is never an object and never freed).
class TDoubleIntegerList : public TIntegerKeyedList<int>
{
public:
    explicit TDoubleIntegerList(bool Sorted = false) : TIntegerKeyedList<int>(Sorted) {}

    int AddKey(int Key) { return AddPair(Key, 0); }
    int AddPair(int Key, int Value)
    {
        bool Added = false;
        return Insert(Key, Value, Added);
    }
    int Values(int Index) const { return ValueAt(Index); }
    void SetValue(int Index, int Value) { ValueAt(Index) = Value; }
    void Delete(int Index) { RemoveAt(Index); }
    void RemoveKey(int Key)
    {
        const int Index = IndexOfKey(Key);
        if (Index >= 0)
            RemoveAt(Index);
    }
    void Clear() { RemoveAll(); }
};
